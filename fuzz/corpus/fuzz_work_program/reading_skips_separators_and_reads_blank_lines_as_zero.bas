' given nums:
'| 1, 2  3|
'||
'|4.5E1|
' output:
'| 1  2  3  0  45 |
'| 7 |
' error: Input past end in 60
10 OPEN "nums" FOR INPUT AS #1
20 INPUT #1, A, B, C, D, E
30 PRINT A; B; C; D; E
40 PRINT 7
60 INPUT #1, F
