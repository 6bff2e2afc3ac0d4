' error: Syntax error in 10
' column: 19
' output:
'|a|
5 PRINT "a"
10 DEF FNU(X)=(X*+)
20 PRINT "b"
30 PRINT FNU(1)
