' error: Division by zero in 5
5 DEF FNR(X)=1/X
20 PRINT FNR(0)
