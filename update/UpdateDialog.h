// Resource ids of the update dialog (shared by UpdateDialog.rc and the code).
#pragma once

#define IDD_KV_UPDATE 101
#define IDC_KV_UPDATER_PAGE 1013
#define IDC_KV_WEB_PAGE 1014
#define IDC_KV_DONE 1015
#define IDC_KV_BODY 1016
#define IDC_KV_MESSAGE 1017
#define IDC_KV_WHATSNEW_LABEL 1018
