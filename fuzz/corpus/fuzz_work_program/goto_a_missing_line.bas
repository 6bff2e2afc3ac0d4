' error: Undefined line number 99 in 10
10 GOTO 99
