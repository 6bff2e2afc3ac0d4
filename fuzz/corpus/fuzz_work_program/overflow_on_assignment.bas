' error: Overflow in 30
10 X=1E30
20 Y=X*X/1E30
30 Z=X*X
