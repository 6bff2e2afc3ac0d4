' error: Syntax error in 11
' column: 10
' output:
'| 1 |
10 PRINT 1
11 Y=(X*+)
12 PRINT 2
