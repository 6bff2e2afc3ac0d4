' error: Illegal function call in 20
5 DEF FNR(X)=SQR(X)
10 DEF FNS(X)=FNR(X)+1
20 PRINT FNS(4); FNS(-1)
