' output:
'| 5 |
'| 2 |
10 REM a remark: PRINT 1
20 X=5 ' a comment
30 IF X=5 THEN40 ELSE 10
40 PRINT X: GOTO50
50 FOR I=1TO2: NEXT: ? I-1
