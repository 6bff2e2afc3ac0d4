' error: File not found in 5
5 OPEN "nothing" FOR INPUT AS #1
