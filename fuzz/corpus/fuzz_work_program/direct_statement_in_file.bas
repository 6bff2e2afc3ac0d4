' error: Direct statement in file, text line 2
10 PRINT 1
PRINT 2
