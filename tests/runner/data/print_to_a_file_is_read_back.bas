' file data:
'| 1.5 |
'|-2             3 |
'|abc 4 |
'|^Z|
' output:
'| 1.5 -2  3 |
'|-1 |
10 OPEN "data." FOR OUTPUT AS #1
20 PRINT #1, 1.5
30 PRINT #1, -2, 3
40 PRINT #1, "abc"; 4
50 CLOSE #1
60 OPEN "DATA" FOR INPUT AS #2
70 INPUT #2, A, B, C
80 PRINT A; B; C
90 INPUT #2, D, E
100 PRINT EOF(2)
110 CLOSE
