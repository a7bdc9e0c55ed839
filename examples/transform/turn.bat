@REM turn: the selection turned by 30 degrees about its middle
@echo off
REM #jww
REM #cd
REM #h1
REM #hc Select the entities to turn
REM #e
"%~dp0turn.exe"
