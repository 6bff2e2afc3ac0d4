' output:
'| 6  3  18  10 |
10 DEF fnu1(x)=x*2
20 DEF FNu2(X, y)=x+Y
30 DEF FN Q(A)=fnu1(a)+fnu2(a, 1)*3
40 X=10
50 PRINT FNU1(3); fnu2(1,2); fnq(3); X
