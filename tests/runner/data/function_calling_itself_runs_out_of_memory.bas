' error: Out of memory in 20
10 DEF FNR(X)=FNR(X)+1
20 PRINT FNR(1)
