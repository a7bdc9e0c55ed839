@REM t572－円を結ぶ線の作図 (Jw_cad 外部変形)
@echo off
REM #jww
REM #cd
REM #h1
REM #hc 線で結ぶ円・円弧を、結ぶ順に選択して下さい
REM #zw
REM #e
"%~dp0t572.exe"
