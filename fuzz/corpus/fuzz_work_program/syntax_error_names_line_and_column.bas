' error: Syntax error in 11
' column: 19
10 PRINT 1
11 def fnu(x)=(X*+)
