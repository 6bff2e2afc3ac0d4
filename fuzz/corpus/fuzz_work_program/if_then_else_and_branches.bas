' output:
'|a|
'|c|
'|inner else|
'|sub 2 |
'|back|
'|goto|
10 IF 1 THEN PRINT "a" ELSE PRINT "b"
20 IF 0 THEN 90 ELSE PRINT "c"
30 IF 1 THEN IF 0 THEN PRINT "inner then" ELSE PRINT "inner else" ELSE PRINT "outer else"
40 X=2: GOSUB 100: PRINT "back"
50 IF X=2 GOTO 70
60 PRINT "skipped"
70 IF X THEN 80
75 PRINT "skipped too"
80 PRINT "goto": END
90 PRINT "wrong"
100 PRINT "sub"; X: RETURN
