' given old:
'| 1 |
'|^Z|
' file new:
'| 2 |
'|^Z|
' file old:
'| 1 |
'| 3 |
'|^Z|
' file empty:
'|^Z|
' output:
'| 2 -1 |
'| 1  3 -1 |
10 OPEN "new" FOR OUTPUT AS #1: PRINT #1, 2: CLOSE #1
20 OPEN "old" FOR APPEND AS #1: PRINT #1, 3: CLOSE
30 OPEN "empty" FOR OUTPUT AS #1: CLOSE
40 OPEN "new" FOR INPUT AS #1: INPUT #1, A: PRINT A; EOF(1): CLOSE
50 OPEN "old" FOR INPUT AS #1: INPUT #1, B, C: PRINT B; C; EOF(1)
