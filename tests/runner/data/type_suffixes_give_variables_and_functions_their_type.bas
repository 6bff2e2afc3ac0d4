' output:
'| 196 |
'| 3 |
'| 2.5  2.5  3  4.5 |
'| 32767  3 -3 |
'| .3333333333333333  1.5  2  3  2.5 |
'| 2  6  .3333333333333333 |
'| 1  2  3 |
'| 2  3 |
' error: Overflow in 140
10 PRINT 195%+1
20 A%=2.6: PRINT A%
30 A=1.5: A!=2.5: A%=3: A#=4.5: PRINT A; A!; A%; A#
40 B%=32767.4: E%=2.5: F%=-2.5: PRINT B%; E%; F%
50 C#=1/3#: PRINT C#; 1.5#; 2!; 7%\2; 2.5%
60 DEF FNF%(X)=X*1.6
70 DEF FNG(X%)=X%*2
80 DEF FNH#(X#)=X#/3
90 PRINT FNF%(1); FNG(2.5); FNH#(1)
100 FOR I%=1 TO 2.6: PRINT I%;: NEXT I%: PRINT
110 FOR I%=1.5 TO 3 STEP 1.4: PRINT I%;: NEXT: PRINT
140 B%=-32768.6
150 PRINT "not reached"
