@REM t572－円を結ぶ線の作図 (Jw_cad 外部変形)
@echo off
REM #jww
REM #cd
REM #h1
REM #hc 何もない所で範囲を指示し、結ぶ順に円・円弧をクリック→［選択確定］
REM #zw
REM #e
"%~dp0t572.exe"
