' error: Bad file name "../x" in 12
' absent: ../x
12 OPEN "../x" FOR OUTPUT AS #1
20 PRINT #1, 1
