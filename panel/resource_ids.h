// Identifiers shared by the resource script and the code: plain #defines,
// since the resource compiler reads this file too.
#pragma once

// The program's icon.
#define IDI_SPIDEMO 1

// Ctrl+L on the main window.
#define IDA_MAIN_WINDOW 1
// The list's context menu in the transfer log window.
#define IDM_LOG_CONTEXT 1

// Commands. The system menu's item keeps the low four bits clear, which the
// system uses for its own SC_ codes.
#define IDM_SHOW_TRANSFER_LOG 0x0110
#define IDC_LOG_LIST 200
#define IDC_LOG_COPY 201
#define IDC_LOG_SAVE 202
#define IDC_LOG_CLEAR 203
#define IDC_LOG_SEND_AGAIN 204

// String table: the transfer log window's texts.
#define IDS_LOG_MENU_ITEM 100
#define IDS_LOG_TITLE 101
#define IDS_LOG_COPY 102
#define IDS_LOG_SAVE 103
#define IDS_LOG_CLEAR 104
#define IDS_LOG_SEND_AGAIN 105
#define IDS_LOG_HEAD_NUMBER 110
#define IDS_LOG_HEAD_TIME 111
#define IDS_LOG_HEAD_BIT_ORDER 112
#define IDS_LOG_HEAD_BYTES 113
#define IDS_LOG_HEAD_SENT 114
#define IDS_LOG_HEAD_RECEIVED 115
#define IDS_LOG_HEAD_OUTCOME 116
#define IDS_LOG_MSB_FIRST 120
#define IDS_LOG_LSB_FIRST 121
#define IDS_LOG_DONE 122
#define IDS_LOG_PLUGGED 123
#define IDS_LOG_UNPLUGGED 124
#define IDS_LOG_DROPPED 125
#define IDS_LOG_CSV_FILTER 130
#define IDS_LOG_SAVE_FAILED 131
#define IDS_LOG_COPY_FAILED 132
