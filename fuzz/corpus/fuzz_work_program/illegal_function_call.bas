' output:
'| 1 |
' error: Illegal function call in 30
10 PRINT SQR(1)
30 PRINT LOG(0)
