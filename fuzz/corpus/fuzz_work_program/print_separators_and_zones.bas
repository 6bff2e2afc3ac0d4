' output:
'| 1             2 |
'|ab|
'|xy 5 |
'|a             b|
10 PRINT 1,2
20 PRINT "a";"b"
30 PRINT "x";
40 PRINT "y" 5
50 PRINT "a","b"
