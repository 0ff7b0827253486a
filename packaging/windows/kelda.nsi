; KELDA's Windows installer, made by NSIS's makensis from the built programs
; (cmake/windows_package.cmake passes what is defined with -D below).
;
; It installs for the user who runs it and asks for no elevation: the
; programs go to their own programs folder, the shortcut to their Start
; menu, the uninstall entry to their "Apps & features". The shortcut starts
; KELDA in Documents\KELDA, since the program writes kelda.log into the
; folder it runs in.
;
; Silent: KELDA-<version>-setup.exe /S, and uninstall.exe /S.
;
; -D: VERSION (1.0.0), VERSION_NUMBERS (1.0.0.96), PUBLISHER, KELDA_EXE,
;     KELDA_LOG_EXE, README, ICON, OUTFILE

Unicode true
; The programs are 64-bit, and so is this: Windows on 64-bit machines only.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KELDA"
!define WORKING_FOLDER "$DOCUMENTS\KELDA"
!define SHORTCUT "$SMPROGRAMS\KELDA.lnk"

Name "KELDA"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\KELDA"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=1033 "ProductName" "KELDA"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "KELDA setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section
  SetOutPath "$INSTDIR"
  File "/oname=KELDA.exe" "${KELDA_EXE}"
  File "/oname=kelda-log.exe" "${KELDA_LOG_EXE}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; A shortcut starts its program in the output folder current when it is
  ; made.
  CreateDirectory "${WORKING_FOLDER}"
  SetOutPath "${WORKING_FOLDER}"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\KELDA.exe" "" "$INSTDIR\KELDA.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "KELDA"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\KELDA.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\KELDA.exe"
  Delete "$INSTDIR\kelda-log.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The working folder keeps the user's logs; it goes only when empty.
  RMDir "${WORKING_FOLDER}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
