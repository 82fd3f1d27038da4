; The Windows installer: checkout.exe, README.txt and LICENSE.txt, a
; Start-menu entry that opens the dialogue in a console window, and an
; uninstaller that Windows lists under Apps.  It installs for the current
; user alone, in the user's own programs folder and registry, which needs no
; administrator; or for all users, under Program Files, which needs one.
; A page asks which; /S installs and uninstalls without a question, for the
; current user unless the installer runs elevated, or as /CurrentUser or
; /AllUsers says.
;
; makensis -DVERSION=1.1.0 -DBITS=64 -DSOURCE=folder -DSIZE=kilobytes
;          -DICON=checkout.ico -DOUTFILE=installer.exe installer.nsi
;
; File times are not stored, so that the same files give the same installer.

Unicode true
SetCompressor /SOLID lzma
SetDateSave off
; For the current user it needs no elevation, and Windows must not ask for
; one; for all users it starts itself again elevated.
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define NAME checkout
!define PUBLISHER "The checkout authors"
!define UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\checkout"
; Windows' own exit code for a program that needs elevation
; (ERROR_ELEVATION_REQUIRED), as a silent run for all users ends without one.
!define ELEVATION_REQUIRED 740
!define CANCELLED 1223

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Installer of ${NAME} ${VERSION}, shop counter checkout"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

Var Mode
Var Elevated
Var Relaunched
Var GivenDir
Var AllUsersButton

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\checkout.exe"
!define MUI_PAGE_CUSTOMFUNCTION_PRE skiprelaunched
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
Page custom modepage modepageleave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A 64-bit program registers in the registry's 64-bit view, where Windows
; looks for it; the installer itself is a 32-bit program.
!macro view
!if ${BITS} == 64
	SetRegView 64
!endif
!macroend

; Elevated means a member of the administrators with their rights in force:
; under UAC an administrator's own programs run without them.
!macro elevated
	UserInfo::GetAccountType
	Pop $0
	${If} $0 == "Admin"
		StrCpy $Elevated 1
	${Else}
		StrCpy $Elevated 0
	${EndIf}
!macroend

; The mode from the command line, if it names one.
!macro commandline
	${GetParameters} $1
	ClearErrors
	${GetOptions} $1 "/CurrentUser" $2
	${IfNot} ${Errors}
		StrCpy $Mode CurrentUser
	${EndIf}
	ClearErrors
	${GetOptions} $1 "/AllUsers" $2
	${IfNot} ${Errors}
		StrCpy $Mode AllUsers
	${EndIf}
!macroend

; Starts PROGRAM elevated with PARAMETERS (Windows asks the user for an
; administrator's consent), waits for it and leaves its exit code in $0, or
; leaves "" and the error in $1 when it could not start.
!macro runelevated PROGRAM PARAMETERS
	System::Call '*(&l4, i 0x40, p $HWNDPARENT, w "runas", w "${PROGRAM}", w "${PARAMETERS}", p 0, i 1, p, p, p, p, i, p, p) p .r2'
	System::Call 'shell32::ShellExecuteExW(p r2) i .r0 ?e'
	Pop $1
	${If} $0 == 0
		StrCpy $0 ""
	${Else}
		System::Call '*$2(i, i, p, p, p, p, p, i, p, p, p, p, i, p, p .r3)'
		System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
		System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
		System::Call 'kernel32::CloseHandle(p r3)'
	${EndIf}
	System::Free $2
!macroend

Function setmode
	${If} $Mode == AllUsers
		SetShellVarContext all
	${Else}
		SetShellVarContext current
	${EndIf}
	${If} $GivenDir != ""
		Return
	${EndIf}
	ReadRegStr $INSTDIR SHCTX "${UNINSTALL}" "InstallLocation"
	${If} $INSTDIR != ""
		Return
	${EndIf}
	${If} $Mode == AllUsers
!if ${BITS} == 64
		StrCpy $INSTDIR "$PROGRAMFILES64\${NAME}"
!else
		StrCpy $INSTDIR "$PROGRAMFILES\${NAME}"
!endif
	${Else}
		; Windows' folder for a user's own programs, which older ones lack.
		GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
		${If} $INSTDIR == ""
			StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
		${EndIf}
		StrCpy $INSTDIR "$INSTDIR\${NAME}"
	${EndIf}
FunctionEnd

Function .onInit
	!insertmacro view
	StrCpy $GivenDir $INSTDIR
	!insertmacro elevated
	${If} $Elevated == 1
		StrCpy $Mode AllUsers
	${Else}
		StrCpy $Mode CurrentUser
	${EndIf}
	!insertmacro commandline
	ClearErrors
	${GetOptions} $1 "/Relaunched" $2
	${IfNot} ${Errors}
		StrCpy $Relaunched 1
	${EndIf}
	${If} $Mode == AllUsers
	${AndIf} $Elevated == 0
	${AndIf} ${Silent}
		SetErrorLevel ${ELEVATION_REQUIRED}
		Quit
	${EndIf}
	Call setmode
FunctionEnd

; The elevated installer that the page started goes on where the page was.
Function skiprelaunched
	${If} $Relaunched == 1
		Abort
	${EndIf}
FunctionEnd

Function modepage
	Call skiprelaunched
	!insertmacro MUI_HEADER_TEXT "Choose users" "Choose for whom to install ${NAME}."
	nsDialogs::Create 1018
	Pop $0
	${NSD_CreateLabel} 0 0 100% 24u "Install ${NAME} for:"
	Pop $0
	${NSD_CreateRadioButton} 10u 30u -10u 12u "&Only me: in my own programs folder, which needs no administrator"
	Pop $1
	${NSD_CreateRadioButton} 10u 50u -10u 12u "&Anyone who uses this computer: under Program Files, which needs an administrator"
	Pop $AllUsersButton
	${If} $Mode == AllUsers
		${NSD_Check} $AllUsersButton
	${Else}
		${NSD_Check} $1
	${EndIf}
	nsDialogs::Show
FunctionEnd

Function modepageleave
	${NSD_GetState} $AllUsersButton $0
	${If} $0 == ${BST_CHECKED}
		StrCpy $Mode AllUsers
	${Else}
		StrCpy $Mode CurrentUser
	${EndIf}
	${If} $Mode == AllUsers
	${AndIf} $Elevated == 0
		HideWindow
		!insertmacro runelevated "$EXEPATH" "/AllUsers /Relaunched"
		${If} $0 == ""
			BringToFront
			${If} $1 <> ${CANCELLED}
				MessageBox MB_OK|MB_ICONSTOP "Windows could not start the installer for all users (error $1)."
			${EndIf}
			Abort
		${EndIf}
		SetErrorLevel $0
		Quit
	${EndIf}
	Call setmode
FunctionEnd

Section
	SetOutPath "$INSTDIR"
	File "${SOURCE}\checkout.exe"
	File "${SOURCE}\LICENSE.txt"
	File "${SOURCE}\README.txt"
	WriteUninstaller "$INSTDIR\Uninstall.exe"
	CreateDirectory "$SMPROGRAMS\${NAME}"
	CreateShortcut "$SMPROGRAMS\${NAME}\Checkout.lnk" "$INSTDIR\checkout.exe"
	WriteRegStr SHCTX "${UNINSTALL}" "DisplayName" "${NAME}"
	WriteRegStr SHCTX "${UNINSTALL}" "DisplayVersion" "${VERSION}"
	WriteRegStr SHCTX "${UNINSTALL}" "Publisher" "${PUBLISHER}"
	WriteRegStr SHCTX "${UNINSTALL}" "DisplayIcon" "$INSTDIR\checkout.exe"
	WriteRegStr SHCTX "${UNINSTALL}" "InstallLocation" "$INSTDIR"
	WriteRegStr SHCTX "${UNINSTALL}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$Mode'
	WriteRegStr SHCTX "${UNINSTALL}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$Mode /S'
	WriteRegDWORD SHCTX "${UNINSTALL}" "NoModify" 1
	WriteRegDWORD SHCTX "${UNINSTALL}" "NoRepair" 1
	WriteRegDWORD SHCTX "${UNINSTALL}" "EstimatedSize" ${SIZE}
SectionEnd

; The uninstaller takes away the install it belongs to: for the current user
; when the user's own entry names its folder, else for all users, unless
; the command line says which.
Function un.onInit
	!insertmacro view
	!insertmacro elevated
	ReadRegStr $0 HKCU "${UNINSTALL}" "InstallLocation"
	${If} $0 == $INSTDIR
		StrCpy $Mode CurrentUser
	${Else}
		StrCpy $Mode AllUsers
	${EndIf}
	!insertmacro commandline
	${If} $Mode == AllUsers
	${AndIf} $Elevated == 0
		${If} ${Silent}
			SetErrorLevel ${ELEVATION_REQUIRED}
			Quit
		${EndIf}
		!insertmacro runelevated "$INSTDIR\Uninstall.exe" "/AllUsers"
		${If} $0 == ""
		${AndIf} $1 <> ${CANCELLED}
			MessageBox MB_OK|MB_ICONSTOP "Windows could not start the uninstaller for all users (error $1)."
		${EndIf}
		Quit
	${EndIf}
	${If} $Mode == AllUsers
		SetShellVarContext all
	${Else}
		SetShellVarContext current
	${EndIf}
FunctionEnd

Section "Uninstall"
	Delete "$INSTDIR\checkout.exe"
	Delete "$INSTDIR\LICENSE.txt"
	Delete "$INSTDIR\README.txt"
	Delete "$INSTDIR\Uninstall.exe"
	; The uninstaller runs on in a copy of itself, which, on a loaded
	; machine, may get here before the uninstaller has ended: it cannot be
	; deleted until then, and its folder would be left for good.
	${If} $EXEDIR != $INSTDIR
		${For} $1 1 600
			${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
				${Break}
			${EndIf}
			Sleep 100
			Delete "$INSTDIR\Uninstall.exe"
		${Next}
	${EndIf}
	RMDir "$INSTDIR"
	Delete "$SMPROGRAMS\${NAME}\Checkout.lnk"
	RMDir "$SMPROGRAMS\${NAME}"
	ReadRegStr $0 SHCTX "${UNINSTALL}" "InstallLocation"
	${If} $0 == $INSTDIR
		DeleteRegKey SHCTX "${UNINSTALL}"
	${EndIf}
SectionEnd
