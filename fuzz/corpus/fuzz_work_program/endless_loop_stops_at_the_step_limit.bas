' steps: 1000
' error: Step limit reached in 10
10 GOTO 10
