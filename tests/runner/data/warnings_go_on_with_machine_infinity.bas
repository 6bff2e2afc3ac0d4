' output:
'|Division by zero|
'| 1.7014117E+38 |
'|after|
'|Division by zero|
'|-1.7014117E+38 |
'|Division by zero|
'| 1.7014117E+38 Division by zero|
'|-1.7014117E+38 |
'|Division by zero|
'| 1.7014117E+38 |
'|Division by zero|
'| 1.7014117E+38  .25 |
'|Division by zero|
'|Overflow|
'|Overflow|
'| 1.7014117E+38 |
'|Overflow|
'| 1.7014117E+38 |
'|Overflow|
'|-1.7014117E+38 |
'|abcDivision by zero|
'|def|
'|Division by zero|
'| 1.7014118346046923 Division by zero|
'| 1.7014117331926444 |
'|Overflow|
'| 1.7014117E+38 |
'|end|
' file o.txt:
'| 1.7014117E+38 |
'|-1.7014117E+38 |
'|^Z|
10 PRINT 1/0
20 PRINT "after"
30 X=-1/0: PRINT X
40 PRINT 5\0; -5 MOD 0
50 PRINT 0^-1
60 DEF FNR(A)=1/A
70 PRINT FNR(0); FNR(4)
80 OPEN "o.txt" FOR OUTPUT AS #1: PRINT #1, 1/0: PRINT #1, -1E39: CLOSE
90 Y=1E30*1E30: PRINT Y
100 PRINT EXP(1000)
110 PRINT -1E300*1E300
120 PRINT "abc";: Z=1/0: PRINT "def"
130 PRINT (1#/0)/1D38; (1/0)/1D38
140 DEF FNB(A)=A*1E30
145 PRINT FNB(1E30)
150 PRINT "end"
