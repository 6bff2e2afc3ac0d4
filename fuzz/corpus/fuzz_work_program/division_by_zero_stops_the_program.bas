' output:
'|before|
' error: Division by zero in 21
10 X=1
20 PRINT "before"
21 Y=X/0
30 PRINT "after"
