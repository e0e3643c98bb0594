<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>BackupFileStatus_Keswin</name>
    <message>
        <source>indexed</source>
        <translation>indexed</translation>
    </message>
    <message>
        <source>indexed in the cache</source>
        <translation>indexed in the cache</translation>
    </message>
    <message>
        <source>no key frame</source>
        <translation>no key frame</translation>
    </message>
    <message>
        <source>invalid start date</source>
        <translation>invalid start date</translation>
    </message>
    <message>
        <source>file too short</source>
        <translation>file too short</translation>
    </message>
    <message>
        <source>invalid file header</source>
        <translation>invalid file header</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>index cannot be written</source>
        <translation>index cannot be written</translation>
    </message>
</context>
<context>
    <name>CAVI_Core</name>
    <message>
        <source>No free name for the export file.</source>
        <translation>No free name for the export file.</translation>
    </message>
    <message>
        <source>The export file could not be written.</source>
        <translation>The export file could not be written.</translation>
    </message>
</context>
<context>
    <name>CAviFile</name>
    <message>
        <source>The export picture size is not valid.</source>
        <translation>The export picture size is not valid.</translation>
    </message>
    <message>
        <source>No container is known for the export file name.</source>
        <translation>No container is known for the export file name.</translation>
    </message>
    <message>
        <source>The export video encoder is not available.</source>
        <translation>The export video encoder is not available.</translation>
    </message>
    <message>
        <source>The export video encoder cannot be opened.</source>
        <translation>The export video encoder cannot be opened.</translation>
    </message>
    <message>
        <source>The export picture cannot be converted.</source>
        <translation>The export picture cannot be converted.</translation>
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
    <name>CExportFileIO</name>
    <message>
        <source>The export file was removed while it was written.</source>
        <translation>The export file was removed while it was written.</translation>
    </message>
    <message>
        <source>Cannot create the export file: %1</source>
        <translation>Cannot create the export file: %1</translation>
    </message>
    <message>
        <source>Cannot write the export file: %1</source>
        <translation>Cannot write the export file: %1</translation>
    </message>
</context>
<context>
    <name>CMP4_Core</name>
    <message>
        <source>MP4 export takes H.264 video only; export this channel as AVI.</source>
        <translation>MP4 export takes H.264 video only; export this channel as AVI.</translation>
    </message>
    <message>
        <source>No free name for the export file.</source>
        <translation>No free name for the export file.</translation>
    </message>
    <message>
        <source>The video stream cannot be stored in MP4.</source>
        <translation>The video stream cannot be stored in MP4.</translation>
    </message>
    <message>
        <source>The export file could not be written.</source>
        <translation>The export file could not be written.</translation>
    </message>
</context>
<context>
    <name>CMp4File</name>
    <message>
        <source>The MP4 muxer is not available.</source>
        <translation>The MP4 muxer is not available.</translation>
    </message>
    <message>
        <source>The video has no parameter sets.</source>
        <translation>The video has no parameter sets.</translation>
    </message>
</context>
<context>
    <name>CVideoDecodeItem</name>
    <message>
        <source>The export file could not be opened</source>
        <translation>The export file could not be opened</translation>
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
    <name>LoginDialog</name>
    <message>
        <source>slpash</source>
        <translation>slpash</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Auto Login</translation>
    </message>
    <message>
        <source>Save User Name</source>
        <translation>Save User Name</translation>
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
    <name>SplashDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
</context>
<context>
    <name>TimeoutMsg</name>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>UCDisplayFrame</name>
    <message>
        <source>Close Channel(s)</source>
        <translation>Close Channel(s)</translation>
    </message>
    <message>
        <source>Do you want to close the selected channel(s)?</source>
        <translation>Do you want to close the selected channel(s)?</translation>
    </message>
    <message>
        <source>[C]</source>
        <translation>[C]</translation>
    </message>
    <message>
        <source>[M]</source>
        <translation>[M]</translation>
    </message>
    <message>
        <source>[S]</source>
        <translation>[S]</translation>
    </message>
    <message>
        <source>[C+M]</source>
        <translation>[C+M]</translation>
    </message>
    <message>
        <source>[C+S]</source>
        <translation>[C+S]</translation>
    </message>
    <message>
        <source>[M+S]</source>
        <translation>[M+S]</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>Video In</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Video Loss</translation>
    </message>
    <message>
        <source>Panic!</source>
        <translation>Panic!</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>No Data</translation>
    </message>
    <message>
        <source>(2nd Stream)</source>
        <translation>(2nd Stream)</translation>
    </message>
    <message>
        <source>No Channel</source>
        <translation>No Channel</translation>
    </message>
    <message>
        <source>Protected Mode</source>
        <translation>Protected Mode</translation>
    </message>
    <message>
        <source>Maximum Channel</source>
        <translation>Maximum Channel</translation>
    </message>
    <message>
        <source>Supports up to %1 channels only.</source>
        <translation>Supports up to %1 channels only.</translation>
    </message>
    <message>
        <source>Panorama Channel</source>
        <translation>Panorama Channel</translation>
    </message>
    <message>
        <source>Four channels can not exceed.</source>
        <translation>Four channels can not exceed.</translation>
    </message>
    <message>
        <source>Only four channels.</source>
        <translation>Only four channels.</translation>
    </message>
    <message>
        <source>Existing panoramas can not be combined.</source>
        <translation>Existing panoramas can not be combined.</translation>
    </message>
    <message>
        <source>Try reconnecting</source>
        <translation>Try reconnecting</translation>
    </message>
    <message>
        <source>Try reconnecting P2P</source>
        <translation>Try reconnecting P2P</translation>
    </message>
    <message>
        <source>Password incorrect</source>
        <translation>Password incorrect</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>No permission</translation>
    </message>
    <message>
        <source>User count exceeded</source>
        <translation>User count exceeded</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Capture image failed</source>
        <translation>Capture image failed</translation>
    </message>
    <message>
        <source>Capture image failed.<byte value="xd"/>
%1</source>
        <translation>Capture image failed.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>Capture image success</translation>
    </message>
    <message>
        <source>Image Masking</source>
        <translation>Image Masking</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>Invalid file</translation>
    </message>
    <message>
        <source>Invalid file.<byte value="xd"/>
%1</source>
        <translation>Invalid file.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>File password</source>
        <translation>File password</translation>
    </message>
    <message>
        <source>File password not matched.<byte value="xd"/>
%1</source>
        <translation>File password not matched.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Site Connection</source>
        <translation>Site Connection</translation>
    </message>
    <message>
        <source>The site could not be opened.<byte value="xd"/>
%1</source>
        <translation>The site could not be opened.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Site %1</source>
        <translation>Site %1</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>Maximum first stream</source>
        <translation>Maximum first stream</translation>
    </message>
    <message>
        <source>Supports up to %1 first stream.</source>
        <translation>Supports up to %1 first stream.</translation>
    </message>
    <message>
        <source>No Record</source>
        <translation>No Record</translation>
    </message>
    <message>
        <source>Maximum channel exceeded</source>
        <translation>Maximum channel exceeded</translation>
    </message>
    <message>
        <source>Bad File</source>
        <translation>Bad File</translation>
    </message>
    <message>
        <source>No Directory</source>
        <translation>No Directory</translation>
    </message>
    <message>
        <source>Channel control error(%1)</source>
        <translation>Channel control error(%1)</translation>
    </message>
    <message>
        <source>Unknown error(%1)</source>
        <translation>Unknown error(%1)</translation>
    </message>
    <message>
        <source>Access is denied. You do not have permission.</source>
        <translation>Access is denied. You do not have permission.</translation>
    </message>
    <message>
        <source>There is no &apos;*.ttx&apos; file. Please create timetable.</source>
        <translation>There is no &apos;*.ttx&apos; file. Please create timetable.</translation>
    </message>
</context>
<context>
    <name>UCDlgAbout</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Player Update</source>
        <translation>Player Update</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>New Version </source>
        <translation>New Version </translation>
    </message>
    <message>
        <source>Copyright (C) Keswin. All rights reserved.</source>
        <translation>Copyright (C) Keswin. All rights reserved.</translation>
    </message>
</context>
<context>
    <name>UCDlgCaptureMasking</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Capture Masking</source>
        <translation>Capture Masking</translation>
    </message>
    <message>
        <source>Image Setting</source>
        <translation>Image Setting</translation>
    </message>
    <message>
        <source>blur : </source>
        <translation>blur : </translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30%</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20%</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10%</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revert</translation>
    </message>
    <message>
        <source>Import Image</source>
        <translation>Import Image</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>Image Files(*.png)</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Player Capture Masking</translation>
    </message>
    <message>
        <source>The image could not be saved to %1.
%2</source>
        <translation>The image could not be saved to %1.
%2</translation>
    </message>
</context>
<context>
    <name>UCDlgClose</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Are you sure you want to close?</source>
        <translation>Are you sure you want to close?</translation>
    </message>
    <message>
        <source>Don&apos;t ask me again</source>
        <translation>Don&apos;t ask me again</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UCDlgConfig</name>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>Default Skin</source>
        <translation>Default Skin</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Default Language</source>
        <translation>Default Language</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Basic Display</source>
        <translation>Basic Display</translation>
    </message>
    <message>
        <source>Display recommended by the operating system.</source>
        <translation>Display recommended by the operating system.</translation>
    </message>
    <message>
        <source>High Quality Display (Using OpenGL &amp;&amp; GPU)</source>
        <translation>High Quality Display (Using OpenGL &amp;&amp; GPU)</translation>
    </message>
    <message>
        <source>Recommended if you have an external graphics card.</source>
        <translation>Recommended if you have an external graphics card.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>Auto Login</translation>
    </message>
    <message>
        <source>Auto Close</source>
        <translation>Auto Close</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Masking Tool</source>
        <translation>Masking Tool</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Change all to default path</source>
        <translation>Change all to default path</translation>
    </message>
    <message>
        <source>Default Path (capture, mp4)</source>
        <translation>Default Path (capture, mp4)</translation>
    </message>
    <message>
        <source>Streaming Backup Path</source>
        <translation>Streaming Backup Path</translation>
    </message>
    <message>
        <source>Schedule Backup Path</source>
        <translation>Schedule Backup Path</translation>
    </message>
    <message>
        <source>File Backup Path</source>
        <translation>File Backup Path</translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation>Display Text</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Site Name</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>Channel Title</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>Mode (Live or PlayBack)</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Date / Time</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>FPS (Date / Time must be checked)</source>
        <translation>FPS (Date / Time must be checked)</translation>
    </message>
    <message>
        <source>D-Zoom Status</source>
        <translation>D-Zoom Status</translation>
    </message>
    <message>
        <source>PTZ Status</source>
        <translation>PTZ Status</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>Default Screen Ratio</source>
        <translation>Default Screen Ratio</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>Native</translation>
    </message>
    <message>
        <source>4:3</source>
        <translation>4:3</translation>
    </message>
    <message>
        <source>16:9</source>
        <translation>16:9</translation>
    </message>
    <message>
        <source>Fill the Image</source>
        <translation>Fill the Image</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Top Space :</source>
        <translation>Top Space :</translation>
    </message>
    <message>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Bottom Space :</source>
        <translation>Bottom Space :</translation>
    </message>
    <message>
        <source>Left Space :</source>
        <translation>Left Space :</translation>
    </message>
    <message>
        <source>Right Space :</source>
        <translation>Right Space :</translation>
    </message>
    <message>
        <source>Cell Space :</source>
        <translation>Cell Space :</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Font Size</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>Big</translation>
    </message>
    <message>
        <source>Bigger1</source>
        <translation>Bigger1</translation>
    </message>
    <message>
        <source>Bigger2</source>
        <translation>Bigger2</translation>
    </message>
    <message>
        <source>Bigger3</source>
        <translation>Bigger3</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>Sequence</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Sec (5~3600)</source>
        <translation>Sec (5~3600)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Please enter a value greater than to 5.</source>
        <translation>Please enter a value greater than to 5.</translation>
    </message>
    <message>
        <source>Please enter an interval number of 3600 or less.</source>
        <translation>Please enter an interval number of 3600 or less.</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Player Capture Masking</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>Masking image success</translation>
    </message>
</context>
<context>
    <name>UCDlgLogin</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>The user name or password is incorrect.</translation>
    </message>
</context>
<context>
    <name>UCInfoPanel</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Play Event</source>
        <translation>Play Event</translation>
    </message>
    <message>
        <source>End Event</source>
        <translation>End Event</translation>
    </message>
    <message>
        <source>Expand Information</source>
        <translation>Expand Information</translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation>Channel Information</translation>
    </message>
    <message>
        <source>Site Name :</source>
        <translation>Site Name :</translation>
    </message>
    <message>
        <source>Site IP :</source>
        <translation>Site IP :</translation>
    </message>
    <message>
        <source>Channel Number :</source>
        <translation>Channel Number :</translation>
    </message>
    <message>
        <source>Channel Name :</source>
        <translation>Channel Name :</translation>
    </message>
    <message>
        <source>First Event Information</source>
        <translation>First Event Information</translation>
    </message>
    <message>
        <source>Event Type :</source>
        <translation>Event Type :</translation>
    </message>
    <message>
        <source>Event Time :</source>
        <translation>Event Time :</translation>
    </message>
    <message>
        <source>Live Stream Information</source>
        <translation>Live Stream Information</translation>
    </message>
    <message>
        <source>Plate : </source>
        <translation>Plate : </translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Thermal AVG : </source>
        <translation>Thermal AVG : </translation>
    </message>
    <message>
        <source>Thermal MIN : </source>
        <translation>Thermal MIN : </translation>
    </message>
    <message>
        <source>Thermal MAX : </source>
        <translation>Thermal MAX : </translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Humidity :</source>
        <translation>Humidity :</translation>
    </message>
    <message>
        <source>Tvoc</source>
        <translation>Tvoc</translation>
    </message>
    <message>
        <source>CO2 :</source>
        <translation>CO2 :</translation>
    </message>
    <message>
        <source>PM2.5 :</source>
        <translation>PM2.5 :</translation>
    </message>
    <message>
        <source>PM10 :</source>
        <translation>PM10 :</translation>
    </message>
    <message>
        <source>Latitude : </source>
        <translation>Latitude : </translation>
    </message>
    <message>
        <source>Longitude :</source>
        <translation>Longitude :</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>Device Status</translation>
    </message>
    <message>
        <source>IP Address :</source>
        <translation>IP Address :</translation>
    </message>
    <message>
        <source>CPU :</source>
        <translation>CPU :</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message>
        <source>Memory :</source>
        <translation>Memory :</translation>
    </message>
    <message>
        <source>0MB/0MB</source>
        <translation>0MB/0MB</translation>
    </message>
    <message>
        <source>Disk :</source>
        <translation>Disk :</translation>
    </message>
    <message>
        <source>Network Status</source>
        <translation>Network Status</translation>
    </message>
    <message>
        <source>BPS : </source>
        <translation>BPS : </translation>
    </message>
    <message>
        <source>0Mbps</source>
        <translation>0Mbps</translation>
    </message>
    <message>
        <source>CPS :</source>
        <translation>CPS :</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>PPS :</source>
        <translation>PPS :</translation>
    </message>
    <message>
        <source>RTT :</source>
        <translation>RTT :</translation>
    </message>
    <message>
        <source>Connected : </source>
        <translation>Connected : </translation>
    </message>
    <message>
        <source>View Device Details</source>
        <translation>View Device Details</translation>
    </message>
    <message>
        <source>Smart Event Popup</source>
        <translation>Smart Event Popup</translation>
    </message>
</context>
<context>
    <name>UCPTZPanel</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>UCScreenControlMenu</name>
    <message>
        <source>UCScreenControlMenu</source>
        <translation>UCScreenControlMenu</translation>
    </message>
    <message>
        <source>Relay 1</source>
        <translation>Relay 1</translation>
    </message>
    <message>
        <source>Relay 2</source>
        <translation>Relay 2</translation>
    </message>
    <message>
        <source>Relay 3</source>
        <translation>Relay 3</translation>
    </message>
    <message>
        <source>Relay 4</source>
        <translation>Relay 4</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Sensor 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Sensor 2</translation>
    </message>
    <message>
        <source>Sensor 3</source>
        <translation>Sensor 3</translation>
    </message>
    <message>
        <source>Sensor 4</source>
        <translation>Sensor 4</translation>
    </message>
</context>
<context>
    <name>UCScreenMenu</name>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Area Selection</source>
        <translation>Area Selection</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>D-Zoom</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>UCScreenMenuSub</name>
    <message>
        <source>UCScreenMenuSub</source>
        <translation>UCScreenMenuSub</translation>
    </message>
    <message>
        <source>10sec Ago</source>
        <translation>10sec Ago</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>Rewind Speed</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>Back Frame</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Forward Frame</source>
        <translation>Forward Frame</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>Fast Speed</translation>
    </message>
    <message>
        <source>10sec Later</source>
        <translation>10sec Later</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>D-Zoom</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>UCThumbWidget</name>
    <message>
        <source>ThumbLabel</source>
        <translation>ThumbLabel</translation>
    </message>
</context>
<context>
    <name>UCTileWidget</name>
    <message>
        <source>D-ZOOM</source>
        <translation>D-ZOOM</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>No Data</translation>
    </message>
    <message>
        <source>Waiting for frames..</source>
        <translation>Waiting for frames..</translation>
    </message>
</context>
<context>
    <name>Vantor</name>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Backup Player</source>
        <translation>Backup Player</translation>
    </message>
    <message>
        <source>Add Tab</source>
        <translation>Add Tab</translation>
    </message>
    <message>
        <source>Layout Sequence</source>
        <translation>Layout Sequence</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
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
        <source>File Drive List</source>
        <translation>File Drive List</translation>
    </message>
    <message>
        <source>SSF</source>
        <translation>SSF</translation>
    </message>
    <message>
        <source>Create Timetable</source>
        <translation>Create Timetable</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>File Password</translation>
    </message>
    <message>
        <source>TTX File List</source>
        <translation>TTX File List</translation>
    </message>
    <message>
        <source>One</source>
        <translation>One</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>Multi</translation>
    </message>
    <message>
        <source>1 Screen</source>
        <translation>1 Screen</translation>
    </message>
    <message>
        <source>4 Screen</source>
        <translation>4 Screen</translation>
    </message>
    <message>
        <source>9 Screen</source>
        <translation>9 Screen</translation>
    </message>
    <message>
        <source>16 Screen</source>
        <translation>16 Screen</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>View All</translation>
    </message>
    <message>
        <source>Previous Screen</source>
        <translation>Previous Screen</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Next Screen</source>
        <translation>Next Screen</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Channel Sequence</source>
        <translation>Channel Sequence</translation>
    </message>
    <message>
        <source>Revert Mode</source>
        <translation>Revert Mode</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Go to</translation>
    </message>
    <message>
        <source>x0</source>
        <translation>x0</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Wait...</translation>
    </message>
    <message>
        <source>Close all Channels</source>
        <translation>Close all Channels</translation>
    </message>
    <message>
        <source>Close the selected channels</source>
        <translation>Close the selected channels</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>D-Zoom</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Original image recording (MP4)</source>
        <translation>Original image recording (MP4)</translation>
    </message>
    <message>
        <source>Image recording (AVI)</source>
        <translation>Image recording (AVI)</translation>
    </message>
    <message>
        <source>File Convert</source>
        <translation>File Convert</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>Mode (Live or PlayBack)</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>Date/Time</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>Channel Title</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>Site Name</translation>
    </message>
    <message>
        <source>Site Refresh</source>
        <translation>Site Refresh</translation>
    </message>
    <message>
        <source>Backup Start Set</source>
        <translation>Backup Start Set</translation>
    </message>
    <message>
        <source>Backup End Set</source>
        <translation>Backup End Set</translation>
    </message>
    <message>
        <source>Backup Clear</source>
        <translation>Backup Clear</translation>
    </message>
    <message>
        <source>Backup Open</source>
        <translation>Backup Open</translation>
    </message>
    <message>
        <source>View One Day</source>
        <translation>View One Day</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>View all</source>
        <translation>View all</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>Layout %1</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>Restore to previous size</translation>
    </message>
    <message>
        <source>Channel Function</source>
        <translation>Channel Function</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>Display Mode</translation>
    </message>
    <message>
        <source>Video Recording On/Off</source>
        <translation>Video Recording On/Off</translation>
    </message>
    <message>
        <source>Show Text</source>
        <translation>Show Text</translation>
    </message>
    <message>
        <source>Player Capture</source>
        <translation>Player Capture</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>Capture image success</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>Error capture image</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>%1 export success</source>
        <translation>%1 export success</translation>
    </message>
    <message>
        <source>%1 export: no picture was played while recording, so no file was written.</source>
        <translation>%1 export: no picture was played while recording, so no file was written.</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>Player Capture Masking</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>Masking image success</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created.</source>
        <translation>The folder %1 cannot be created.</translation>
    </message>
    <message>
        <source>Channel %1 is not playing.</source>
        <translation>Channel %1 is not playing.</translation>
    </message>
    <message>
        <source>%1 export failed.<byte value="xd"/>
%2</source>
        <translation>%1 export failed.<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>It is an encrypted file. Please type its password in the &quot;File Password&quot; field.</source>
        <translation>It is an encrypted file. Please type its password in the &quot;File Password&quot; field.</translation>
    </message>
    <message>
        <source>First Play</source>
        <translation>First Play</translation>
    </message>
    <message>
        <source>Last Play</source>
        <translation>Last Play</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>Rewind Speed</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>Back Frame</translation>
    </message>
    <message>
        <source>Forword Frame</source>
        <translation>Forword Frame</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>Fast Speed</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>No Date</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Skin changed.</source>
        <translation>Skin changed.</translation>
    </message>
    <message>
        <source>The new skin is used when the player is started again.</source>
        <translation>The new skin is used when the player is started again.</translation>
    </message>
    <message>
        <source>These recordings could not be read:</source>
        <translation>These recordings could not be read:</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>Invalid file</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>no such folder</source>
        <translation>no such folder</translation>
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
