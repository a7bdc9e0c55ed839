@REM recolour: the selection redrawn in blue on the current layer
@echo off
REM #jww
REM #cd
REM #h1
REM #hc Select the entities to recolour
REM #e
"%~dp0recolour.exe"
