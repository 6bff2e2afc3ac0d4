' error: Illegal function call in 10
10 COLOR 32
