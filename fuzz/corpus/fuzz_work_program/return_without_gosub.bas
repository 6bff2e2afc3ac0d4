' error: RETURN without GOSUB in 10
10 RETURN
