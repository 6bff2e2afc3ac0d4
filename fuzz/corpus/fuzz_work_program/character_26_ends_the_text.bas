' output:
'| 1 |
10 PRINT 1
20 PRINT ((( not read
