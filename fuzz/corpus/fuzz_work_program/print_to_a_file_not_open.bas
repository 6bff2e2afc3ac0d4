' error: Bad file number in 10
10 PRINT #2, 1
