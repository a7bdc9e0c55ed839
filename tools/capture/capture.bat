@REM capture|‘I‘ð‚µ‚½}Œ`‚ð‚»‚Ì‚Ü‚Ü captures ƒtƒHƒ‹ƒ_‚É‹L˜^iì}‚µ‚È‚¢j
@echo off
REM #jww
REM #cd
REM #h1
REM #hc ‹L˜^‚·‚é}Œ`‚ð”ÍˆÍ‘I‘ð‚µ‚Ä‰º‚³‚¢i‰½‚àì}‚µ‚Ü‚¹‚ñj
REM #g1
REM #gn
REM #zz
REM #zc
REM #zs
REM #hf
REM #zw
REM #e
rem Runs no program that writes JWC_TEMP.TXT: its first line stays "hq", so the host draws
rem nothing, and the file holds what the host wrote for this selection. It is copied byte
rem for byte to captures\(date digits)-(n).txt beside this file.
cd /d "%~dp0"
setlocal EnableExtensions
if not exist "JWC_TEMP.TXT" goto failed
if not exist "captures\" mkdir "captures"
if not exist "captures\" goto failed
rem The digits of the date in the order the locale writes them (Japanese Windows: YYYYMMDD):
rem any locale's date gives a valid file name this way, with no other program asked.
set "d=%DATE%"
set "day="
:digit
if not defined d goto dated
set "c=%d:~0,1%"
set "d=%d:~1%"
for %%k in (0 1 2 3 4 5 6 7 8 9) do if "%c%"=="%%k" set "day=%day%%%k"
goto digit
:dated
if not defined day set "day=capture"
rem A counter after the date keeps every capture of a day.
set /a n=1
:next
if exist "captures\%day%-%n%.txt" (
  set /a n+=1
  goto next
)
copy /b "JWC_TEMP.TXT" "captures\%day%-%n%.txt" >nul
if errorlevel 1 goto failed
if not exist "captures\%day%-%n%.txt" goto failed
echo capture: captures\%day%-%n%.txt
exit /b 0
:failed
echo capture: JWC_TEMP.TXT could not be copied to the captures folder beside this file
pause
exit /b 1
