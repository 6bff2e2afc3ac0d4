' file out:
'| 1 |
'|^Z|
' output:
'|a|
10 OPEN "out" FOR OUTPUT AS #1: PRINT #1, 1: PRINT "a": SYSTEM
20 PRINT "not reached"
