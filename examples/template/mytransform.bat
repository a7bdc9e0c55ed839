@REM mytransform: a tick across the middle of every selected line
@echo off
REM #jww
REM #cd
REM #h1
REM #hc Select the lines to mark
REM #e
"%~dp0mytransform.exe"
