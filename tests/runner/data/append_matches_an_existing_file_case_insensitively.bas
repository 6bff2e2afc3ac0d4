' given DATA:
'| 1 |
' file DATA:
'| 1 |
'| 2 |
'|^Z|
' absent: data
10 OPEN "data." FOR APPEND AS #1
20 PRINT #1, 2
30 CLOSE #1
