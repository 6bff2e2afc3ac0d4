5 ' colours
10 COLOR 14,1,2: CLS: PRINT TAB;
20 REM nothing
30 PRINT ATN(1)*4, EXP(1), LOG(2), SQR(2), ABS(-1), INT(-1.5), FIX(-1.5), TAN(1), COS(0)
