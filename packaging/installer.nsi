; The Windows installer: checkout.exe, README.txt and LICENSE.txt under
; Program Files, a Start-menu entry that opens the dialogue in a console
; window, and an uninstaller that Windows lists under Apps.  /S installs and
; uninstalls without a question.
;
; makensis -DVERSION=1.1.0 -DBITS=64 -DSOURCE=folder -DSIZE=kilobytes
;          -DOUTFILE=installer.exe installer.nsi
;
; File times are not stored, so that the same files give the same installer.

Unicode true
SetCompressor /SOLID lzma
SetDateSave off
RequestExecutionLevel admin

!include MUI2.nsh

!define NAME checkout
!define PUBLISHER "The checkout authors"
!define UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\checkout"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
!if ${BITS} == 64
InstallDir "$PROGRAMFILES64\${NAME}"
!else
InstallDir "$PROGRAMFILES\${NAME}"
!endif

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Installer of ${NAME} ${VERSION}, shop counter checkout"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_FINISHPAGE_RUN "$INSTDIR\checkout.exe"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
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
	SetShellVarContext all
!macroend

Function .onInit
	!insertmacro view
FunctionEnd

Function un.onInit
	!insertmacro view
FunctionEnd

Section
	SetOutPath "$INSTDIR"
	File "${SOURCE}\checkout.exe"
	File "${SOURCE}\LICENSE.txt"
	File "${SOURCE}\README.txt"
	WriteUninstaller "$INSTDIR\Uninstall.exe"
	CreateDirectory "$SMPROGRAMS\${NAME}"
	CreateShortcut "$SMPROGRAMS\${NAME}\Checkout.lnk" "$INSTDIR\checkout.exe"
	WriteRegStr HKLM "${UNINSTALL}" "DisplayName" "${NAME} ${VERSION}"
	WriteRegStr HKLM "${UNINSTALL}" "DisplayVersion" "${VERSION}"
	WriteRegStr HKLM "${UNINSTALL}" "Publisher" "${PUBLISHER}"
	WriteRegStr HKLM "${UNINSTALL}" "DisplayIcon" "$INSTDIR\checkout.exe"
	WriteRegStr HKLM "${UNINSTALL}" "InstallLocation" "$INSTDIR"
	WriteRegStr HKLM "${UNINSTALL}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
	WriteRegStr HKLM "${UNINSTALL}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
	WriteRegDWORD HKLM "${UNINSTALL}" "NoModify" 1
	WriteRegDWORD HKLM "${UNINSTALL}" "NoRepair" 1
	WriteRegDWORD HKLM "${UNINSTALL}" "EstimatedSize" ${SIZE}
SectionEnd

Section "Uninstall"
	Delete "$INSTDIR\checkout.exe"
	Delete "$INSTDIR\LICENSE.txt"
	Delete "$INSTDIR\README.txt"
	Delete "$INSTDIR\Uninstall.exe"
	RMDir "$INSTDIR"
	Delete "$SMPROGRAMS\${NAME}\Checkout.lnk"
	RMDir "$SMPROGRAMS\${NAME}"
	DeleteRegKey HKLM "${UNINSTALL}"
SectionEnd
