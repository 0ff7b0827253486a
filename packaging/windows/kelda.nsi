; KELDA's Windows installer, made by NSIS's makensis from the built programs
; (cmake/windows_package.cmake passes what is defined with -D below).
;
; It installs for the user who runs it and asks for no elevation: the
; programs go to their own programs folder, the shortcut to their Start
; menu, the uninstall entry to their "Apps & features". The shortcut starts
; KELDA in Documents\KELDA, since the program writes kelda.log into the
; folder it runs in.
;
; Silent: KELDA-<version>-setup.exe /S, and uninstall.exe /S, which returns at
; once and goes on from a copy of itself, or uninstall.exe /S _?=<its folder>,
; which runs in place and returns when it is done but for its own file and
; folder (the README's command deletes those after it). While KELDA.exe or
; kelda-log.exe of this installation runs, either leaves everything as it
; was, says so on standard error and ends with status 2.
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
!include "LogicLib.nsh"
!include "WinCore.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KELDA"
!define WORKING_FOLDER "$DOCUMENTS\KELDA"
!define SHORTCUT "$SMPROGRAMS\KELDA.lnk"
!define UNINSTALLER "uninstall.exe"
; The two programs, replaced together or not at all.
!define PROGRAM "KELDA.exe"
!define LOGGER "kelda-log.exe"
; An old program's file while the new one is written, put back if that fails.
!define SET_ASIDE ".old"

!define OPEN_EXISTING 3
!define ATTACH_PARENT_PROCESS -1
!define FILE_SHARE_ALL 7

Name "KELDA"
BrandingText "KELDA ${VERSION}"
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
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Setup will install KELDA ${VERSION} for you alone, in your own programs folder, without administrator rights: KELDA.exe, which graphs the memory load and logs the memory use of a program, and kelda-log.exe, which records, reports and plots it from a command prompt.$\r$\n$\r$\nKELDA needs 64-bit Windows 7 or later. Should it be running, Setup asks you to close it.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run KELDA"
!define MUI_FINISHPAGE_RUN_FUNCTION run_kelda
!insertmacro MUI_PAGE_FINISH
!define MUI_WELCOMEPAGE_TEXT "Setup will remove KELDA from your computer. Your logs in Documents\KELDA stay where they are.$\r$\n$\r$\nShould KELDA be running, Setup asks you to close it.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_UNPAGE_WELCOME
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; What both the installer and the uninstaller need; NSIS wants the
; uninstaller's functions named un.*.
!macro SHARED_FUNCTIONS un

; Says the text on the stack on the standard error that the caller gave, or
; else in the console of the program that started this one: a silent setup
; has no window to say it in.
Function ${un}say_error
  Exch $0
  Push $1
  Push $2
  StrCpy $0 "$0$\r$\n"
  StrLen $2 $0
  System::Call 'kernel32::GetStdHandle(i ${STD_ERROR_HANDLE}) p.r1'
  System::Call 'kernel32::WriteFile(p r1, m r0, i r2, *i 0, p 0) i.r1'
  ${If} $1 = 0
    System::Call 'kernel32::AttachConsole(i ${ATTACH_PARENT_PROCESS}) i.r1'
    ${If} $1 <> 0
      System::Call 'kernel32::CreateFileW(w "CONOUT$$", i ${GENERIC_WRITE}, i ${FILE_SHARE_ALL}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p.r1'
      System::Call 'kernel32::WriteFile(p r1, m r0, i r2, *i 0, p 0)'
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Windows keeps the file of a running program from being written, so a
; program of this installation runs when its file cannot be opened for
; writing because another holds it. Takes the program's file name from the
; stack and leaves 1 there when it runs, 0 when not.
Function ${un}is_running
  Exch $0
  Push $1
  Push $2
  System::Call 'kernel32::CreateFileW(w "$INSTDIR\$0", i ${GENERIC_WRITE}, i ${FILE_SHARE_ALL}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p.r1 ?e'
  Pop $2
  StrCpy $0 0
  ${If} $1 P<> ${INVALID_HANDLE_VALUE}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${ElseIf} $2 = ${ERROR_SHARING_VIOLATION}
    StrCpy $0 1
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Before any file is touched: while KELDA.exe or kelda-log.exe of this
; installation runs, asks the user to close it, as often as they retry. When
; they cancel, or in silent mode at once, it says why and stops. The stack
; holds what stops: "setup" or "uninstall".
Function ${un}require_programs_closed
  Exch $0
  Push $1
  ${Do}
    Push "${LOGGER}"
    Call ${un}is_running
    Pop $1
    ${If} $1 = 1
      StrCpy $1 "${LOGGER}"
    ${Else}
      Push "${PROGRAM}"
      Call ${un}is_running
      Pop $1
      ${If} $1 = 1
        StrCpy $1 "${PROGRAM}"
      ${Else}
        ${Break}
      ${EndIf}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$1 is running from $INSTDIR.$\r$\n$\r$\nClose it, then press Retry. Cancel stops the $0 and leaves KELDA as it is." /SD IDCANCEL IDRETRY`
      Push "KELDA $0: $1 is running from $INSTDIR; close it and run the $0 again. Nothing was changed."
      Call ${un}say_error
      Abort "$1 is running: the $0 stopped without changing anything."
    ${EndIf}
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; Moves an old program's file aside; sets the error flag when it cannot.
!macro SET_ASIDE name
  Delete "$INSTDIR\${name}${SET_ASIDE}"
  ${If} ${FileExists} "$INSTDIR\${name}"
    Rename "$INSTDIR\${name}" "$INSTDIR\${name}${SET_ASIDE}"
  ${EndIf}
!macroend

!macro PUT_BACK name
  ${If} ${FileExists} "$INSTDIR\${name}${SET_ASIDE}"
    Rename "$INSTDIR\${name}${SET_ASIDE}" "$INSTDIR\${name}"
  ${EndIf}
!macroend

; Writes both programs or neither. Another program may take hold of a file
; after require_programs_closed looked: the old files are moved aside, which
; Windows allows even for a running program's file, and put back when a step
; fails. In the section itself, so that the page of the folder counts the
; programs' size.
!macro REPLACE_PROGRAMS
  ; ${Errors} clears the flag it tests: $0 keeps what it said.
  StrCpy $0 "replaced"
  ClearErrors
  !insertmacro SET_ASIDE "${PROGRAM}"
  !insertmacro SET_ASIDE "${LOGGER}"
  ${If} ${Errors}
    StrCpy $0 "kept"
  ${Else}
    ; Without "try", a file that cannot be written asks Abort, Retry or
    ; Ignore, and Ignore would leave one old program beside one new.
    SetOverwrite try
    File "/oname=${PROGRAM}" "${KELDA_EXE}"
    File "/oname=${LOGGER}" "${KELDA_LOG_EXE}"
    SetOverwrite on
    ${If} ${Errors}
      StrCpy $0 "kept"
      Delete "$INSTDIR\${PROGRAM}"
      Delete "$INSTDIR\${LOGGER}"
    ${EndIf}
  ${EndIf}
  ${If} $0 == "kept"
    !insertmacro PUT_BACK "${PROGRAM}"
    !insertmacro PUT_BACK "${LOGGER}"
    Push "KELDA setup: ${PROGRAM} and ${LOGGER} could not be replaced in $INSTDIR; the old ones are kept."
    Call say_error
    Abort "${PROGRAM} and ${LOGGER} could not be replaced: the old ones are kept."
  ${EndIf}
  Delete "$INSTDIR\${PROGRAM}${SET_ASIDE}"
  Delete "$INSTDIR\${LOGGER}${SET_ASIDE}"
!macroend

Section
  Push "setup"
  Call require_programs_closed
  SetOutPath "$INSTDIR"
  !insertmacro REPLACE_PROGRAMS
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; A shortcut starts its program in the output folder current when it is
  ; made.
  CreateDirectory "${WORKING_FOLDER}"
  SetOutPath "${WORKING_FOLDER}"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "KELDA"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The finish page's "Run KELDA": in the folder the shortcut starts it in.
Function run_kelda
  SetOutPath "${WORKING_FOLDER}"
  Exec '"$INSTDIR\${PROGRAM}"'
FunctionEnd

Section "Uninstall"
  Push "uninstall"
  Call un.require_programs_closed
  ; The programs go first: while one of them is left, so are the uninstaller,
  ; the shortcut and the entry, and uninstalling again finishes the work.
  ClearErrors
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\${LOGGER}"
  ${If} ${Errors}
    Push "KELDA uninstall: ${PROGRAM} or ${LOGGER} could not be removed from $INSTDIR; close it and uninstall again."
    Call un.say_error
    Abort "${PROGRAM} or ${LOGGER} could not be removed: uninstall again once it is closed."
  ${EndIf}
  ; Left by a setup that was stopped halfway.
  Delete "$INSTDIR\${PROGRAM}${SET_ASIDE}"
  Delete "$INSTDIR\${LOGGER}${SET_ASIDE}"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\README.txt"
  ; Run in place (_?=), the uninstaller cannot delete its own file, nor
  ; then the folder: whoever ran it that way deletes them once it has ended.
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ; The working folder keeps the user's logs; it goes only when empty.
  RMDir "${WORKING_FOLDER}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
