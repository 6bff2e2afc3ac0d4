' error: NEXT without FOR in 40
10 FOR I=1 TO 2: NEXT I
40 NEXT I
