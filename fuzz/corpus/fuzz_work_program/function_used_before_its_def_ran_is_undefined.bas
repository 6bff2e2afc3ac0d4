' error: Undefined function FNA in 10
10 PRINT FNA(1)
20 DEF FNA(X)=X
