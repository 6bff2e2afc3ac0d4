100 REM bucl2.bas: the search loop of the work program. Lines 1, 2 and 3 set Xmin,
101 REM Xmax and stp, line 11 defines fnu(x) in terms of the nine functions below.
102 REM Each gives 1E10 where a denominator is exactly 0. A one-line function cannot
103 REM branch, so a guard G (-1 there, else 0, as relations give) enters it:
104 REM (N*(1+G)+1E10*G)/(D+G) is N/D where D<>0 and 1E10 where D=0 (with a factor 3
105 REM in D, 3E10 stands for 1E10). Every function is written out with the built-in
106 REM functions only, and names are written in the case the head uses (fna, X, Xmin,
107 REM stp): some BASIC interpreters tell upper and lower case apart, or lose a
108 REM parameter in a call nested inside another function.
200 REM F1
201 DEF fna(A)=(A*A*SIN(A)*(1+(SIN(A)-A*COS(A)=0))+3E+10*(SIN(A)-A*COS(A)=0))/(3*(SIN(A)-A*COS(A)+(SIN(A)-A*COS(A)=0)))
210 REM F2
211 DEF fnb(B)=(B*COS(B/2)*(SIN(B)-B*COS(B))*(1+(SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))=0))+1E+10*(SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))=0))/(16*SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))+(SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))=0))
220 REM F3, as F1
221 DEF fnc(C)=(C*C*SIN(C)*(1+(SIN(C)-C*COS(C)=0))+3E+10*(SIN(C)-C*COS(C)=0))/(3*(SIN(C)-C*COS(C)+(SIN(C)-C*COS(C)=0)))
230 REM F4(x)=F1(x/2)
231 DEF fnd(D)=(D/2*D/2*SIN(D/2)*(1+(SIN(D/2)-D/2*COS(D/2)=0))+3E+10*(SIN(D/2)-D/2*COS(D/2)=0))/(3*(SIN(D/2)-D/2*COS(D/2)+(SIN(D/2)-D/2*COS(D/2)=0)))
240 REM H1
241 DEF fny(Y)=(Y*Y*Y*COS(Y)*(1+(SIN(Y)-Y*COS(Y)=0))+3E+10*(SIN(Y)-Y*COS(Y)=0))/(3*(SIN(Y)-Y*COS(Y)+(SIN(Y)-Y*COS(Y)=0)))
250 REM H2(x)=H1(x/2)
251 DEF fnz(Z)=(Z/2*Z/2*Z/2*COS(Z/2)*(1+(SIN(Z/2)-Z/2*COS(Z/2)=0))+3E+10*(SIN(Z/2)-Z/2*COS(Z/2)=0))/(3*(SIN(Z/2)-Z/2*COS(Z/2)+(SIN(Z/2)-Z/2*COS(Z/2)=0)))
260 REM U1
261 DEF fnu1(U)=U*TAN(U)
270 REM U2
271 DEF fnu2(V)=(V*(1+(SIN(V)=0))+1E+10*(SIN(V)=0))/(SIN(V)+(SIN(V)=0))
280 REM U3
281 DEF fnu3(W)=(W*(1+(COS(W)=0))+1E+10*(COS(W)=0))/(COS(W)+(COS(W)=0))
300 REM One value of fnu per line, from Xmin to Xmax in steps of stp, in single
301 REM precision as FOR X=Xmin TO Xmax STEP stp counts; the loop is written out
302 REM because some interpreters cannot step a FOR loop by a fraction. At most
303 REM 5001 values are written: the program reads no more, and a step of 0
304 REM would otherwise never end.
310 OPEN "data." FOR OUTPUT AS #1
320 X=Xmin
325 cnt=0
330 IF (stp>=0 AND X>Xmax) OR (stp<0 AND X<Xmax) THEN 370
335 cnt=cnt+1: IF cnt>5001 THEN 370
340 PRINT #1,fnu(X)
350 X=X+stp
360 GOTO 330
370 CLOSE #1
380 SYSTEM
