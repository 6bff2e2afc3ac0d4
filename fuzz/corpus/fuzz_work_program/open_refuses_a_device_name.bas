' error: Bad file name "con.txt" in 12
12 OPEN "con.txt" FOR OUTPUT AS #1
