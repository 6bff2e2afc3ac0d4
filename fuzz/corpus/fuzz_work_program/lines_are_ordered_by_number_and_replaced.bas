' output:
'| 1 |
'| 3 |
20 PRINT 2
10 PRINT 1
20 PRINT 3
