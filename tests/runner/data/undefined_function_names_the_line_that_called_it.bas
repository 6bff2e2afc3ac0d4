' error: Undefined function FNQ in 20
11 def fnu(x)=fnq(X)+1
20 PRINT fnu(1)
