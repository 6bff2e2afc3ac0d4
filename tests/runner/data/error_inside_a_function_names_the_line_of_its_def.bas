' error: Illegal function call in 5
5 DEF FNR(X)=SQR(X)
20 PRINT FNR(-1)
