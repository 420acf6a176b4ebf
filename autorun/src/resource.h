// Resource and control identifiers, shared by the resource script and the code.
#pragma once

#define IDB_BACKGROUND 1
#define IDB_PRESSED 2
#define IDB_NORMAL 3
#define IDB_DISABLED 4

#define IDI_AUTORUN 1

#define IDS_TITLE 10
#define IDS_INSTALL 12
#define IDS_QUIT 14
#define IDS_README 15
#define IDS_UPDATES 16

// Button control identifiers; 1 is deliberately unused.
#define IDC_INSTALL 0
#define IDC_QUIT 2
#define IDC_README 3
#define IDC_UPDATES 4
