<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Brellin</name>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Start Scheduled Backup when OS Starts.</source>
        <translation>Start Scheduled Backup when OS Starts.</translation>
    </message>
    <message>
        <source>File Backup</source>
        <translation>File Backup</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>Schedule Backup</translation>
    </message>
    <message>
        <source>Scheduled Backup List</source>
        <translation>Scheduled Backup List</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>File Password</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>Restore to previous size</translation>
    </message>
</context>
<context>
    <name>CConfiguration</name>
    <message>
        <source>Default administrator account.</source>
        <translation>Default administrator account.</translation>
    </message>
</context>
<context>
    <name>CFtpClient</name>
    <message>
        <source>Aborted</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Bad passive reply</source>
        <translation>Bad passive reply</translation>
    </message>
    <message>
        <source>The file could not be written</source>
        <translation>The file could not be written</translation>
    </message>
    <message>
        <source>The transfer ended early</source>
        <translation>The transfer ended early</translation>
    </message>
    <message>
        <source>The server did not answer</source>
        <translation>The server did not answer</translation>
    </message>
</context>
<context>
    <name>CScheduleUnit</name>
    <message>
        <source>%1 (%2 MB) does not fit on the disk, even with all old backups of the site removed (%3 MB): it is skipped and no backup was removed.</source>
        <translation>%1 (%2 MB) does not fit on the disk, even with all old backups of the site removed (%3 MB): it is skipped and no backup was removed.</translation>
    </message>
</context>
<context>
    <name>CloseButton</name>
    <message>
        <source>Close Tab</source>
        <translation>Close Tab</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SYSLOG</name>
    <message>
        <source>%1 Start.</source>
        <translation>%1 Start.</translation>
    </message>
    <message>
        <source>%1 Close</source>
        <translation>%1 Close</translation>
    </message>
    <message>
        <source>Configuration Edit.</source>
        <translation>Configuration Edit.</translation>
    </message>
    <message>
        <source>%1 Recording.</source>
        <translation>%1 Recording.</translation>
    </message>
    <message>
        <source>Site Add. [site:%1(%2)]</source>
        <translation>Site Add. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Delete. [site:%1(%2)]</source>
        <translation>Site Delete. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Edit. [site:%1(%2)]</source>
        <translation>Site Edit. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Connection Request. [site:%1(%2)]</source>
        <translation>Site Connection Request. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Disconnection Request. [site:%1(%2)]</source>
        <translation>Site Disconnection Request. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Live Request. [site:%1(%2), channel:%3]</source>
        <translation>Site Live Request. [site:%1(%2), channel:%3]</translation>
    </message>
    <message>
        <source>Site Search Request. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>Site Search Request. [site:%1(%2), channel:%3, time:%4]</translation>
    </message>
    <message>
        <source>Site Playback Request. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>Site Playback Request. [site:%1(%2), channel:%3, time:%4]</translation>
    </message>
    <message>
        <source>Favorite Add. [site:%1(%2)]</source>
        <translation>Favorite Add. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Favorite Delete. [site:%1(%2)]</source>
        <translation>Favorite Delete. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Favorite Connection Request. [site:%1(%2)]</source>
        <translation>Favorite Connection Request. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Favorite Disconnection Request. [site:%1(%2)]</source>
        <translation>Favorite Disconnection Request. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Log Windows Open.</source>
        <translation>Log Windows Open.</translation>
    </message>
    <message>
        <source>Status Windows Open.</source>
        <translation>Status Windows Open.</translation>
    </message>
    <message>
        <source>Device Log Windows Open.</source>
        <translation>Device Log Windows Open.</translation>
    </message>
    <message>
        <source>LPR Log Windows Open.</source>
        <translation>LPR Log Windows Open.</translation>
    </message>
    <message>
        <source>Multi Window Open.</source>
        <translation>Multi Window Open.</translation>
    </message>
    <message>
        <source>Thumbnail Search Open.</source>
        <translation>Thumbnail Search Open.</translation>
    </message>
    <message>
        <source>Channel Capture. [site:%1(%2), channel:%3]</source>
        <translation>Channel Capture. [site:%1(%2), channel:%3]</translation>
    </message>
    <message>
        <source>Channel Print. [site:%1(%2), channel:%3]</source>
        <translation>Channel Print. [site:%1(%2), channel:%3]</translation>
    </message>
    <message>
        <source>Channel Live Backup. [site:%1(%2), channel:%3]</source>
        <translation>Channel Live Backup. [site:%1(%2), channel:%3]</translation>
    </message>
    <message>
        <source>PTZ Panel Open.</source>
        <translation>PTZ Panel Open.</translation>
    </message>
    <message>
        <source>Stream Backup. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>Stream Backup. [site:%1(%2), channel:%3, time:%4]</translation>
    </message>
    <message>
        <source>File Backup. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>File Backup. [site:%1(%2), channel:%3, time:%4]</translation>
    </message>
    <message>
        <source>Stream Backup Open. [site:%1(%2)]</source>
        <translation>Stream Backup Open. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>File Backup Open.</source>
        <translation>File Backup Open.</translation>
    </message>
    <message>
        <source>Remote Setup Open. [site:%1(%2)]</source>
        <translation>Remote Setup Open. [site:%1(%2)]</translation>
    </message>
    <message>
        <source>Event Window Open.</source>
        <translation>Event Window Open.</translation>
    </message>
</context>
<context>
    <name>UFastBackup</name>
    <message>
        <source>Site Information</source>
        <translation>Site Information</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Site Name</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP Address</translation>
    </message>
    <message>
        <source>Max Channel</source>
        <translation>Max Channel</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>NVR FTP</source>
        <translation>NVR FTP</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Backup Time</source>
        <translation>Backup Time</translation>
    </message>
    <message>
        <source>ALL Day</source>
        <translation>ALL Day</translation>
    </message>
    <message>
        <source>Explanation</source>
        <translation>Explanation</translation>
    </message>
    <message>
        <source>Start hour</source>
        <translation>Start hour</translation>
    </message>
    <message>
        <source>End hour</source>
        <translation>End hour</translation>
    </message>
    <message>
        <source>Channels to Backup</source>
        <translation>Channels to Backup</translation>
    </message>
    <message>
        <source>ALL Channel</source>
        <translation>ALL Channel</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Total File Count</source>
        <translation>Total File Count</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Total File Size</source>
        <translation>Total File Size</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Status information : </source>
        <translation>Status information : </translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>The selected device does not support the current function.</source>
        <translation>The selected device does not support the current function.</translation>
    </message>
    <message>
        <source>Try connection....</source>
        <translation>Try connection....</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <source>Connection completed.</source>
        <translation>Connection completed.</translation>
    </message>
    <message>
        <source>The connection to the recorder was lost. The backup is not complete: %1 of %2 files were copied.</source>
        <translation>The connection to the recorder was lost. The backup is not complete: %1 of %2 files were copied.</translation>
    </message>
    <message>
        <source>The connection to the recorder failed.</source>
        <translation>The connection to the recorder failed.</translation>
    </message>
    <message>
        <source>The recorder refused the login.</source>
        <translation>The recorder refused the login.</translation>
    </message>
    <message>
        <source>The recorder did not answer as expected: its device information could not be read.</source>
        <translation>The recorder did not answer as expected: its device information could not be read.</translation>
    </message>
    <message>
        <source>File copy completed.</source>
        <translation>File copy completed.</translation>
    </message>
    <message>
        <source>Backup completed</source>
        <translation>Backup completed</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>The folder %1 could not be made.</source>
        <translation>The folder %1 could not be made.</translation>
    </message>
    <message>
        <source>The disk is full. Please delete old files or choose another folder.</source>
        <translation>The disk is full. Please delete old files or choose another folder.</translation>
    </message>
    <message>
        <source>The file %1 could not be written.</source>
        <translation>The file %1 could not be written.</translation>
    </message>
    <message>
        <source>File copy in progress.</source>
        <translation>File copy in progress.</translation>
    </message>
    <message>
        <source>%1
The backup is not complete: %2 of %3 files were copied.</source>
        <translation>%1
The backup is not complete: %2 of %3 files were copied.</translation>
    </message>
    <message>
        <source>The recorder sent no data for %1 seconds.</source>
        <translation>The recorder sent no data for %1 seconds.</translation>
    </message>
    <message>
        <source>Time setting</source>
        <translation>Time setting</translation>
    </message>
    <message>
        <source>Download the original file which is stored in the HDD of the NVR or DVR.</source>
        <translation>Download the original file which is stored in the HDD of the NVR or DVR.</translation>
    </message>
    <message>
        <source>All the files which include the data of designated time will be downloaded.</source>
        <translation>All the files which include the data of designated time will be downloaded.</translation>
    </message>
    <message>
        <source>To download files as exact time unit, please use Stream Backup.</source>
        <translation>To download files as exact time unit, please use Stream Backup.</translation>
    </message>
    <message>
        <source>Try FTP connection....</source>
        <translation>Try FTP connection....</translation>
    </message>
    <message>
        <source>Unable to connect to the FTP server at %1. Please check that the host name is correct.</source>
        <translation>Unable to connect to the FTP server at %1. Please check that the host name is correct.</translation>
    </message>
    <message>
        <source>Logged on to %1.</source>
        <translation>Logged on to %1.</translation>
    </message>
    <message>
        <source>FTP connection completed.</source>
        <translation>FTP connection completed.</translation>
    </message>
    <message>
        <source>The backup is not complete: %1 of %2 files could not be copied.</source>
        <translation>The backup is not complete: %1 of %2 files could not be copied.</translation>
    </message>
    <message>
        <source>Unable to save the file %1: %2.</source>
        <translation type="vanished">Unable to save the file %1: %2.</translation>
    </message>
    <message>
        <source>the folder could not be made</source>
        <translation type="vanished">the folder could not be made</translation>
    </message>
    <message>
        <source>The connection to the recorder was lost.</source>
        <translation>The connection to the recorder was lost.</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>The user name or password is incorrect.</translation>
    </message>
    <message>
        <source>The account may not log in to the recorder.</source>
        <translation>The account may not log in to the recorder.</translation>
    </message>
    <message>
        <source>The file list of %1 could not be read: the recorder refused it (%2).</source>
        <translation>The file list of %1 could not be read: the recorder refused it (%2).</translation>
    </message>
    <message>
        <source>The recorder refused to copy %1 (%2).</source>
        <translation>The recorder refused to copy %1 (%2).</translation>
    </message>
    <message>
        <source>There is no file to copy.</source>
        <translation>There is no file to copy.</translation>
    </message>
    <message>
        <source>No data from the recorder for %1 seconds. The copy ends after %2 seconds without data.</source>
        <translation>No data from the recorder for %1 seconds. The copy ends after %2 seconds without data.</translation>
    </message>
    <message>
        <source>the recorder&apos;s web service did not switch it on</source>
        <translation>the recorder&apos;s web service did not switch it on</translation>
    </message>
    <message>
        <source>FTP could not be switched on (%1); the recorder protocol is used instead.</source>
        <translation>FTP could not be switched on (%1); the recorder protocol is used instead.</translation>
    </message>
    <message>
        <source>the recorder&apos;s web service did not answer</source>
        <translation>the recorder&apos;s web service did not answer</translation>
    </message>
    <message>
        <source>the FTP service could not be reached</source>
        <translation>the FTP service could not be reached</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>Schedule Backup</translation>
    </message>
    <message>
        <source>Connected by the recorder protocol: FTP could not be switched on.</source>
        <translation>Connected by the recorder protocol: FTP could not be switched on.</translation>
    </message>
    <message>
        <source>FTP could not be switched on.</source>
        <translation>FTP could not be switched on.</translation>
    </message>
    <message>
        <source>The FTP connection to the recorder was lost.</source>
        <translation>The FTP connection to the recorder was lost.</translation>
    </message>
    <message>
        <source>%1 %2 of %3 files could not be copied.</source>
        <translation>%1 %2 of %3 files could not be copied.</translation>
    </message>
</context>
<context>
    <name>UFileConvert</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Open File...</source>
        <translation>Open File...</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>PushButton</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Convert</translation>
    </message>
</context>
<context>
    <name>UFilePassword</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Drive List</source>
        <translation>Drive List</translation>
    </message>
    <message>
        <source>Backup File List</source>
        <translation>Backup File List</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Selected File List</source>
        <translation>Selected File List</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>File Name</translation>
    </message>
    <message>
        <source>Password Status</source>
        <translation>Password Status</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Status Scan</source>
        <translation>Status Scan</translation>
    </message>
    <message>
        <source>File Encryption</source>
        <translation>File Encryption</translation>
    </message>
    <message>
        <source>Set Password</source>
        <translation>Set Password</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>New Password</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>Confirm Password</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>Password Change</source>
        <translation>Password Change</translation>
    </message>
    <message>
        <source>Current Password</source>
        <translation>Current Password</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>No password</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>Encrypted</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>The file cannot be opened.</source>
        <translation>The file cannot be opened.</translation>
    </message>
    <message>
        <source>The file is read-only.</source>
        <translation>The file is read-only.</translation>
    </message>
    <message>
        <source>The file ends inside its header.</source>
        <translation>The file ends inside its header.</translation>
    </message>
    <message>
        <source>The file header is damaged.</source>
        <translation>The file header is damaged.</translation>
    </message>
    <message>
        <source>The file header holds records that cannot be rewritten.</source>
        <translation>The file header holds records that cannot be rewritten.</translation>
    </message>
    <message>
        <source>The file header has no room for a password.</source>
        <translation>The file header has no room for a password.</translation>
    </message>
    <message>
        <source>No temporary file can be written beside the file.</source>
        <translation>No temporary file can be written beside the file.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>The file cannot be read.</translation>
    </message>
    <message>
        <source>Writing failed; the file was left as it was.</source>
        <translation>Writing failed; the file was left as it was.</translation>
    </message>
    <message>
        <source>The file could not be replaced; it was left as it was.</source>
        <translation>The file could not be replaced; it was left as it was.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>The new password does not match.</source>
        <translation>The new password does not match.</translation>
    </message>
    <message>
        <source>The password is too long.</source>
        <translation>The password is too long.</translation>
    </message>
    <message>
        <source>Please enter your ID.</source>
        <translation>Please enter your ID.</translation>
    </message>
    <message>
        <source>ID and password can not be the same.</source>
        <translation>ID and password can not be the same.</translation>
    </message>
    <message>
        <source>ID can be from 5 to 16 digits.</source>
        <translation>ID can be from 5 to 16 digits.</translation>
    </message>
    <message>
        <source>ID can not contain spaces.</source>
        <translation>ID can not contain spaces.</translation>
    </message>
    <message>
        <source>ID can be used only in English and numeric combination.</source>
        <translation>ID can be used only in English and numeric combination.</translation>
    </message>
    <message>
        <source>Please enter your password.</source>
        <translation>Please enter your password.</translation>
    </message>
    <message>
        <source>Passwords do not match. Please re-enter.</source>
        <translation>Passwords do not match. Please re-enter.</translation>
    </message>
    <message>
        <source>The password can not contain the same string as the ID.</source>
        <translation>The password can not contain the same string as the ID.</translation>
    </message>
    <message>
        <source>Passwords can be from 8 to 12 digits.</source>
        <translation>Passwords can be from 8 to 12 digits.</translation>
    </message>
    <message>
        <source>Passwords can not contain spaces.</source>
        <translation>Passwords can not contain spaces.</translation>
    </message>
    <message>
        <source>Passwords can not contain repeated alphanumeric characters of more than 4 characters.</source>
        <translation>Passwords can not contain repeated alphanumeric characters of more than 4 characters.</translation>
    </message>
    <message>
        <source>Passwords can not contain more than 4 consecutive alphabets or numbers.</source>
        <translation>Passwords can not contain more than 4 consecutive alphabets or numbers.</translation>
    </message>
    <message>
        <source>The password must be a combination of two or more of the following characters: special characters, alphabets, and numbers.</source>
        <translation>The password must be a combination of two or more of the following characters: special characters, alphabets, and numbers.</translation>
    </message>
    <message>
        <source>Three combinations of special characters + English + numbers etc. are required for the password of 10 digits or less.</source>
        <translation>Three combinations of special characters + English + numbers etc. are required for the password of 10 digits or less.</translation>
    </message>
    <message>
        <source>The special characters in the password are &quot;! @ # ^ _,. () -&quot; only available. Please enter again.</source>
        <translation>The special characters in the password are &quot;! @ # ^ _,. () -&quot; only available. Please enter again.</translation>
    </message>
</context>
<context>
    <name>UScheduleBackup</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Site Information</source>
        <translation>Site Information</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Site Name</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP Address</translation>
    </message>
    <message>
        <source>Max Channel</source>
        <translation>Max Channel</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Backup Date</source>
        <translation>Backup Date</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Channels to Backup</source>
        <translation>Channels to Backup</translation>
    </message>
    <message>
        <source>ALL Channel</source>
        <translation>ALL Channel</translation>
    </message>
    <message>
        <source>Server Schedule</source>
        <translation>Server Schedule</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Backup Run Time</source>
        <translation>Backup Run Time</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>Schedule Backup</translation>
    </message>
    <message>
        <source>The selected device does not support the current function.</source>
        <translation>The selected device does not support the current function.</translation>
    </message>
</context>
<context>
    <name>UScheduleIndex</name>
    <message>
        <source>Continue ~</source>
        <translation>Continue ~</translation>
    </message>
    <message>
        <source>The disk is full. Please overwrite or delete old files.</source>
        <translation>The disk is full. Please overwrite or delete old files.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Site Name</translation>
    </message>
    <message>
        <source>Site IP</source>
        <translation>Site IP</translation>
    </message>
    <message>
        <source>Backup Start</source>
        <translation>Backup Start</translation>
    </message>
    <message>
        <source>Backup End</source>
        <translation>Backup End</translation>
    </message>
    <message>
        <source>Last Backup</source>
        <translation>Last Backup</translation>
    </message>
    <message>
        <source>Stop / Run</source>
        <translation>Stop / Run</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>RUN</source>
        <translation>RUN</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOP</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Cannot connect since %1</source>
        <translation>Cannot connect since %1</translation>
    </message>
    <message>
        <source>Login refused since %1</source>
        <translation>Login refused since %1</translation>
    </message>
    <message>
        <source>Connection lost since %1</source>
        <translation>Connection lost since %1</translation>
    </message>
    <message>
        <source>Copy refused since %1</source>
        <translation>Copy refused since %1</translation>
    </message>
    <message>
        <source>Copy stalled since %1</source>
        <translation>Copy stalled since %1</translation>
    </message>
    <message>
        <source>Folder not writable since %1</source>
        <translation>Folder not writable since %1</translation>
    </message>
    <message>
        <source>File too large for the disk since %1</source>
        <translation>File too large for the disk since %1</translation>
    </message>
</context>
<context>
    <name>ucmsgbox</name>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
