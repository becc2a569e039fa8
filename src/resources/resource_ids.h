/* Ids of the viewer's resources, shared by its resource scripts. */
#ifndef OCULVIEW_RESOURCE_IDS_H
#define OCULVIEW_RESOURCE_IDS_H

#define IDD_TESTPROMPT 101
#define IDD_SETTINGSHINT 103
#define VERSION_RESOURCE 1

#endif
