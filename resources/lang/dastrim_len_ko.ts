<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="en">
<context>
    <name>Brellin</name>
    <message>
        <source>Backup</source>
        <translation>백업</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>최소화</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>최대화</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Start Scheduled Backup when OS Starts.</source>
        <translation>운영 체제가 시작되면 예약 백업 시작</translation>
    </message>
    <message>
        <source>File Backup</source>
        <translation>파일 백업</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>예약 백업</translation>
    </message>
    <message>
        <source>Scheduled Backup List</source>
        <translation>예약 백업 목록</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>파일 비밀번호</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>복원(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>종료(&amp;Q)</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>이전 크기로 복원</translation>
    </message>
</context>
<context>
    <name>CConfiguration</name>
    <message>
        <source>Default administrator account.</source>
        <translation>기본 관리자 계정.</translation>
    </message>
</context>
<context>
    <name>CFtpClient</name>
    <message>
        <source>Aborted</source>
        <translation>중단되었습니다</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>연결되어 있지 않습니다</translation>
    </message>
    <message>
        <source>Bad passive reply</source>
        <translation>패시브 모드 응답이 잘못되었습니다</translation>
    </message>
    <message>
        <source>The file could not be written</source>
        <translation>파일을 쓸 수 없습니다</translation>
    </message>
    <message>
        <source>The transfer ended early</source>
        <translation>전송이 도중에 끝났습니다</translation>
    </message>
    <message>
        <source>The server did not answer</source>
        <translation>서버가 응답하지 않았습니다</translation>
    </message>
</context>
<context>
    <name>CScheduleUnit</name>
    <message>
        <source>%1 (%2 MB) does not fit on the disk, even with all old backups of the site removed (%3 MB): it is skipped and no backup was removed.</source>
        <translation>%1 (%2 MB) 파일은 사이트의 이전 백업을 모두 지워도 (%3 MB) 디스크에 들어가지 않습니다. 이 파일은 건너뛰었고 백업은 지우지 않았습니다.</translation>
    </message>
</context>
<context>
    <name>CloseButton</name>
    <message>
        <source>Close Tab</source>
        <translation>탭 닫기</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>확인(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>취소(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>닫기(&amp;C)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>예(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>아니요(&amp;N)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>SYSLOG</name>
    <message>
        <source>%1 Start.</source>
        <translation>%1 시작.</translation>
    </message>
    <message>
        <source>%1 Close</source>
        <translation>%1 종료</translation>
    </message>
    <message>
        <source>Configuration Edit.</source>
        <translation>설정 변경.</translation>
    </message>
    <message>
        <source>%1 Recording.</source>
        <translation>%1 녹화.</translation>
    </message>
    <message>
        <source>Site Add. [site:%1(%2)]</source>
        <translation>사이트 추가. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Delete. [site:%1(%2)]</source>
        <translation>사이트 삭제. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Edit. [site:%1(%2)]</source>
        <translation>사이트 편집. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Connection Request. [site:%1(%2)]</source>
        <translation>사이트 연결 요청. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Disconnection Request. [site:%1(%2)]</source>
        <translation>사이트 연결 해제 요청. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Site Live Request. [site:%1(%2), channel:%3]</source>
        <translation>사이트 실시간 요청. [사이트:%1(%2), 채널:%3]</translation>
    </message>
    <message>
        <source>Site Search Request. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>사이트 검색 요청. [사이트:%1(%2), 채널:%3, 시간:%4]</translation>
    </message>
    <message>
        <source>Site Playback Request. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>사이트 재생 요청. [사이트:%1(%2), 채널:%3, 시간:%4]</translation>
    </message>
    <message>
        <source>Favorite Add. [site:%1(%2)]</source>
        <translation>즐겨찾기 추가. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Favorite Delete. [site:%1(%2)]</source>
        <translation>즐겨찾기 삭제. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Favorite Connection Request. [site:%1(%2)]</source>
        <translation>즐겨찾기 연결 요청. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Favorite Disconnection Request. [site:%1(%2)]</source>
        <translation>즐겨찾기 연결 해제 요청. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Log Windows Open.</source>
        <translation>로그 창 열기.</translation>
    </message>
    <message>
        <source>Status Windows Open.</source>
        <translation>상태 창 열기.</translation>
    </message>
    <message>
        <source>Device Log Windows Open.</source>
        <translation>장치 로그 창 열기.</translation>
    </message>
    <message>
        <source>LPR Log Windows Open.</source>
        <translation>LPR 로그 창 열기.</translation>
    </message>
    <message>
        <source>Multi Window Open.</source>
        <translation>멀티 창 열기.</translation>
    </message>
    <message>
        <source>Thumbnail Search Open.</source>
        <translation>썸네일 검색 열기.</translation>
    </message>
    <message>
        <source>Channel Capture. [site:%1(%2), channel:%3]</source>
        <translation>채널 캡처. [사이트:%1(%2), 채널:%3]</translation>
    </message>
    <message>
        <source>Channel Print. [site:%1(%2), channel:%3]</source>
        <translation>채널 인쇄. [사이트:%1(%2), 채널:%3]</translation>
    </message>
    <message>
        <source>Channel Live Backup. [site:%1(%2), channel:%3]</source>
        <translation>채널 실시간 백업. [사이트:%1(%2), 채널:%3]</translation>
    </message>
    <message>
        <source>PTZ Panel Open.</source>
        <translation>PTZ 패널 열기.</translation>
    </message>
    <message>
        <source>Stream Backup. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>스트림 백업. [사이트:%1(%2), 채널:%3, 시간:%4]</translation>
    </message>
    <message>
        <source>File Backup. [site:%1(%2), channel:%3, time:%4]</source>
        <translation>파일 백업. [사이트:%1(%2), 채널:%3, 시간:%4]</translation>
    </message>
    <message>
        <source>Stream Backup Open. [site:%1(%2)]</source>
        <translation>스트림 백업 열기. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>File Backup Open.</source>
        <translation>파일 백업 열기.</translation>
    </message>
    <message>
        <source>Remote Setup Open. [site:%1(%2)]</source>
        <translation>원격 설정 열기. [사이트:%1(%2)]</translation>
    </message>
    <message>
        <source>Event Window Open.</source>
        <translation>이벤트 창 열기.</translation>
    </message>
</context>
<context>
    <name>UFastBackup</name>
    <message>
        <source>Site Information</source>
        <translation>사이트 정보</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>사이트 이름</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 주소</translation>
    </message>
    <message>
        <source>Max Channel</source>
        <translation>최대 채널</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>경로</translation>
    </message>
    <message>
        <source>NVR FTP</source>
        <translation>NVR FTP</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>연결 해제</translation>
    </message>
    <message>
        <source>Backup Time</source>
        <translation>백업 시간</translation>
    </message>
    <message>
        <source>ALL Day</source>
        <translation>하루 전체</translation>
    </message>
    <message>
        <source>Explanation</source>
        <translation>설명</translation>
    </message>
    <message>
        <source>Start hour</source>
        <translation>시작 시각</translation>
    </message>
    <message>
        <source>End hour</source>
        <translation>종료 시각</translation>
    </message>
    <message>
        <source>Channels to Backup</source>
        <translation>백업할 채널</translation>
    </message>
    <message>
        <source>ALL Channel</source>
        <translation>전체 채널</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>합계</translation>
    </message>
    <message>
        <source>Total File Count</source>
        <translation>전체 파일 수</translation>
    </message>
    <message>
        <source>None</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Total File Size</source>
        <translation>전체 파일 크기</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>Status information : </source>
        <translation>상태 정보 : </translation>
    </message>
    <message>
        <source>Start</source>
        <translation>시작</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>중지</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>불러오는 중...</translation>
    </message>
    <message>
        <source>The selected device does not support the current function.</source>
        <translation>선택한 장치는 이 기능을 지원하지 않습니다.</translation>
    </message>
    <message>
        <source>Try connection....</source>
        <translation>연결하는 중....</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>연결을 종료했습니다.</translation>
    </message>
    <message>
        <source>Connection completed.</source>
        <translation>연결되었습니다.</translation>
    </message>
    <message>
        <source>The connection to the recorder was lost. The backup is not complete: %1 of %2 files were copied.</source>
        <translation>녹화기와의 연결이 끊겼습니다. 백업이 끝나지 않았습니다: 파일 %2개 중 %1개를 복사했습니다.</translation>
    </message>
    <message>
        <source>The connection to the recorder failed.</source>
        <translation>녹화기에 연결하지 못했습니다.</translation>
    </message>
    <message>
        <source>The recorder refused the login.</source>
        <translation>녹화기가 로그인을 거부했습니다.</translation>
    </message>
    <message>
        <source>The recorder did not answer as expected: its device information could not be read.</source>
        <translation>녹화기가 예상한 대로 응답하지 않았습니다. 장치 정보를 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>File copy completed.</source>
        <translation>파일 복사를 마쳤습니다.</translation>
    </message>
    <message>
        <source>Backup completed</source>
        <translation>백업 완료</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>초기화</translation>
    </message>
    <message>
        <source>The folder %1 could not be made.</source>
        <translation>폴더 %1을(를) 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>The disk is full. Please delete old files or choose another folder.</source>
        <translation>디스크가 가득 찼습니다. 오래된 파일을 삭제하거나 다른 폴더를 선택하십시오.</translation>
    </message>
    <message>
        <source>The file %1 could not be written.</source>
        <translation>파일 %1을(를) 쓸 수 없습니다.</translation>
    </message>
    <message>
        <source>File copy in progress.</source>
        <translation>파일을 복사하는 중입니다.</translation>
    </message>
    <message>
        <source>%1
The backup is not complete: %2 of %3 files were copied.</source>
        <translation>%1
백업이 끝나지 않았습니다: 파일 %3개 중 %2개를 복사했습니다.</translation>
    </message>
    <message>
        <source>The recorder sent no data for %1 seconds.</source>
        <translation>녹화기에서 %1초 동안 데이터가 오지 않았습니다.</translation>
    </message>
    <message>
        <source>Time setting</source>
        <translation>시간 설정</translation>
    </message>
    <message>
        <source>Download the original file which is stored in the HDD of the NVR or DVR.</source>
        <translation>NVR 또는 DVR의 HDD에 저장된 원본 파일을 내려받습니다.</translation>
    </message>
    <message>
        <source>All the files which include the data of designated time will be downloaded.</source>
        <translation>지정한 시간의 데이터가 들어 있는 파일을 모두 내려받습니다.</translation>
    </message>
    <message>
        <source>To download files as exact time unit, please use Stream Backup.</source>
        <translation>정확한 시간 단위로 내려받으려면 스트림 백업을 사용하십시오.</translation>
    </message>
    <message>
        <source>Try FTP connection....</source>
        <translation>FTP로 연결하는 중....</translation>
    </message>
    <message>
        <source>Unable to connect to the FTP server at %1. Please check that the host name is correct.</source>
        <translation>%1의 FTP 서버에 연결할 수 없습니다. 호스트 이름이 올바른지 확인하십시오.</translation>
    </message>
    <message>
        <source>Logged on to %1.</source>
        <translation>%1에 로그인했습니다.</translation>
    </message>
    <message>
        <source>FTP connection completed.</source>
        <translation>FTP로 연결되었습니다.</translation>
    </message>
    <message>
        <source>The backup is not complete: %1 of %2 files could not be copied.</source>
        <translation>백업이 끝나지 않았습니다: 파일 %2개 중 %1개를 복사하지 못했습니다.</translation>
    </message>
    <message>
        <source>Unable to save the file %1: %2.</source>
        <translation type="vanished">파일 %1을(를) 저장할 수 없습니다: %2.</translation>
    </message>
    <message>
        <source>the folder could not be made</source>
        <translation type="vanished">폴더를 만들 수 없습니다</translation>
    </message>
    <message>
        <source>The connection to the recorder was lost.</source>
        <translation>녹화기와의 연결이 끊겼습니다.</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>사용자 이름 또는 비밀번호가 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>The account may not log in to the recorder.</source>
        <translation>이 계정은 녹화기에 로그인할 권한이 없습니다.</translation>
    </message>
    <message>
        <source>The file list of %1 could not be read: the recorder refused it (%2).</source>
        <translation>%1의 파일 목록을 읽지 못했습니다: 녹화기가 거부했습니다 (%2).</translation>
    </message>
    <message>
        <source>The recorder refused to copy %1 (%2).</source>
        <translation>녹화기가 %1 복사를 거부했습니다 (%2).</translation>
    </message>
    <message>
        <source>There is no file to copy.</source>
        <translation>복사할 파일이 없습니다.</translation>
    </message>
    <message>
        <source>No data from the recorder for %1 seconds. The copy ends after %2 seconds without data.</source>
        <translation>녹화기에서 %1초 동안 데이터가 오지 않았습니다. 데이터 없이 %2초가 지나면 복사를 끝냅니다.</translation>
    </message>
    <message>
        <source>the recorder&apos;s web service did not switch it on</source>
        <translation>녹화기의 웹 서비스가 켜 주지 않았습니다</translation>
    </message>
    <message>
        <source>FTP could not be switched on (%1); the recorder protocol is used instead.</source>
        <translation>FTP를 켜지 못했습니다(%1). 대신 녹화기 프로토콜을 사용합니다.</translation>
    </message>
    <message>
        <source>the recorder&apos;s web service did not answer</source>
        <translation>녹화기의 웹 서비스가 응답하지 않았습니다</translation>
    </message>
    <message>
        <source>the FTP service could not be reached</source>
        <translation>FTP 서비스에 연결하지 못했습니다</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>예약 백업</translation>
    </message>
    <message>
        <source>Connected by the recorder protocol: FTP could not be switched on.</source>
        <translation>녹화기 프로토콜로 연결했습니다: FTP를 켜지 못했습니다.</translation>
    </message>
    <message>
        <source>FTP could not be switched on.</source>
        <translation>FTP를 켜지 못했습니다.</translation>
    </message>
    <message>
        <source>The FTP connection to the recorder was lost.</source>
        <translation>녹화기와의 FTP 연결이 끊겼습니다.</translation>
    </message>
    <message>
        <source>%1 %2 of %3 files could not be copied.</source>
        <translation>%1 파일 %3개 중 %2개를 복사하지 못했습니다.</translation>
    </message>
</context>
<context>
    <name>UFileConvert</name>
    <message>
        <source>Form</source>
        <translation>파일 변환</translation>
    </message>
    <message>
        <source>Open File...</source>
        <translation>파일 열기...</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translation>버튼</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>변환</translation>
    </message>
</context>
<context>
    <name>UFilePassword</name>
    <message>
        <source>Dialog</source>
        <translation>파일 비밀번호</translation>
    </message>
    <message>
        <source>Drive List</source>
        <translation>드라이브 목록</translation>
    </message>
    <message>
        <source>Backup File List</source>
        <translation>백업 파일 목록</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>모두 선택</translation>
    </message>
    <message>
        <source>Selected File List</source>
        <translation>선택한 파일 목록</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>파일 이름</translation>
    </message>
    <message>
        <source>Password Status</source>
        <translation>비밀번호 상태</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Status Scan</source>
        <translation>상태 검사</translation>
    </message>
    <message>
        <source>File Encryption</source>
        <translation>파일 암호화</translation>
    </message>
    <message>
        <source>Set Password</source>
        <translation>비밀번호 설정</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>새 비밀번호</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>비밀번호 확인</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>암호화</translation>
    </message>
    <message>
        <source>Password Change</source>
        <translation>비밀번호 변경</translation>
    </message>
    <message>
        <source>Current Password</source>
        <translation>현재 비밀번호</translation>
    </message>
    <message>
        <source>No password</source>
        <translation>비밀번호 없음</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>암호화됨</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>암호화 안 됨</translation>
    </message>
    <message>
        <source>The file cannot be opened.</source>
        <translation>파일을 열 수 없습니다.</translation>
    </message>
    <message>
        <source>The file is read-only.</source>
        <translation>읽기 전용 파일입니다.</translation>
    </message>
    <message>
        <source>The file ends inside its header.</source>
        <translation>파일이 헤더 도중에 끝납니다.</translation>
    </message>
    <message>
        <source>The file header is damaged.</source>
        <translation>파일 헤더가 손상되었습니다.</translation>
    </message>
    <message>
        <source>The file header holds records that cannot be rewritten.</source>
        <translation>파일 헤더에 다시 쓸 수 없는 레코드가 있습니다.</translation>
    </message>
    <message>
        <source>The file header has no room for a password.</source>
        <translation>파일 헤더에 비밀번호를 넣을 공간이 없습니다.</translation>
    </message>
    <message>
        <source>No temporary file can be written beside the file.</source>
        <translation>파일이 있는 폴더에 임시 파일을 쓸 수 없습니다.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>파일을 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>Writing failed; the file was left as it was.</source>
        <translation>쓰기에 실패했습니다. 파일은 바뀌지 않았습니다.</translation>
    </message>
    <message>
        <source>The file could not be replaced; it was left as it was.</source>
        <translation>파일을 바꿀 수 없습니다. 파일은 바뀌지 않았습니다.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>The new password does not match.</source>
        <translation>새 비밀번호가 일치하지 않습니다.</translation>
    </message>
    <message>
        <source>The password is too long.</source>
        <translation>비밀번호가 너무 깁니다.</translation>
    </message>
    <message>
        <source>Please enter your ID.</source>
        <translation>ID를 입력하십시오.</translation>
    </message>
    <message>
        <source>ID and password can not be the same.</source>
        <translation>ID와 비밀번호는 같을 수 없습니다.</translation>
    </message>
    <message>
        <source>ID can be from 5 to 16 digits.</source>
        <translation>ID는 5~16자로 입력하십시오.</translation>
    </message>
    <message>
        <source>ID can not contain spaces.</source>
        <translation>ID에는 공백을 넣을 수 없습니다.</translation>
    </message>
    <message>
        <source>ID can be used only in English and numeric combination.</source>
        <translation>ID는 영문과 숫자만 조합해 쓸 수 있습니다.</translation>
    </message>
    <message>
        <source>Please enter your password.</source>
        <translation>비밀번호를 입력하십시오.</translation>
    </message>
    <message>
        <source>Passwords do not match. Please re-enter.</source>
        <translation>비밀번호가 일치하지 않습니다. 다시 입력하십시오.</translation>
    </message>
    <message>
        <source>The password can not contain the same string as the ID.</source>
        <translation>비밀번호에 ID와 같은 문자열을 넣을 수 없습니다.</translation>
    </message>
    <message>
        <source>Passwords can be from 8 to 12 digits.</source>
        <translation>비밀번호는 8~12자로 입력하십시오.</translation>
    </message>
    <message>
        <source>Passwords can not contain spaces.</source>
        <translation>비밀번호에는 공백을 넣을 수 없습니다.</translation>
    </message>
    <message>
        <source>Passwords can not contain repeated alphanumeric characters of more than 4 characters.</source>
        <translation>비밀번호에 같은 영문자나 숫자를 4번 넘게 반복할 수 없습니다.</translation>
    </message>
    <message>
        <source>Passwords can not contain more than 4 consecutive alphabets or numbers.</source>
        <translation>비밀번호에 연속된 영문자나 숫자를 4개 넘게 넣을 수 없습니다.</translation>
    </message>
    <message>
        <source>The password must be a combination of two or more of the following characters: special characters, alphabets, and numbers.</source>
        <translation>비밀번호는 특수 문자, 영문자, 숫자 중 두 가지 이상을 조합해야 합니다.</translation>
    </message>
    <message>
        <source>Three combinations of special characters + English + numbers etc. are required for the password of 10 digits or less.</source>
        <translation>10자 이하의 비밀번호는 특수 문자, 영문자, 숫자를 모두 조합해야 합니다.</translation>
    </message>
    <message>
        <source>The special characters in the password are &quot;! @ # ^ _,. () -&quot; only available. Please enter again.</source>
        <translation>비밀번호에는 특수 문자 &quot;! @ # ^ _,. () -&quot;만 쓸 수 있습니다. 다시 입력하십시오.</translation>
    </message>
</context>
<context>
    <name>UScheduleBackup</name>
    <message>
        <source>Dialog</source>
        <translation>예약 백업</translation>
    </message>
    <message>
        <source>Site Information</source>
        <translation>사이트 정보</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>사이트 이름</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP 주소</translation>
    </message>
    <message>
        <source>Max Channel</source>
        <translation>최대 채널</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>경로</translation>
    </message>
    <message>
        <source>Backup Date</source>
        <translation>백업 날짜</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>계속</translation>
    </message>
    <message>
        <source>Channels to Backup</source>
        <translation>백업할 채널</translation>
    </message>
    <message>
        <source>ALL Channel</source>
        <translation>전체 채널</translation>
    </message>
    <message>
        <source>Server Schedule</source>
        <translation>서버 일정</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>월</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>화</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>수</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>목</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>금</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>토</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>일</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>백업</translation>
    </message>
    <message>
        <source>None</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Backup Run Time</source>
        <translation>백업 실행 시간</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>실행</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Schedule Backup</source>
        <translation>예약 백업</translation>
    </message>
    <message>
        <source>The selected device does not support the current function.</source>
        <translation>선택한 장치는 이 기능을 지원하지 않습니다.</translation>
    </message>
</context>
<context>
    <name>UScheduleIndex</name>
    <message>
        <source>Continue ~</source>
        <translation>계속 ~</translation>
    </message>
    <message>
        <source>The disk is full. Please overwrite or delete old files.</source>
        <translation>디스크가 가득 찼습니다. 덮어쓰기를 켜거나 오래된 파일을 삭제하십시오.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>예약 백업 목록</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>실행</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>사이트 이름</translation>
    </message>
    <message>
        <source>Site IP</source>
        <translation>사이트 IP</translation>
    </message>
    <message>
        <source>Backup Start</source>
        <translation>백업 시작</translation>
    </message>
    <message>
        <source>Backup End</source>
        <translation>백업 종료</translation>
    </message>
    <message>
        <source>Last Backup</source>
        <translation>마지막 백업</translation>
    </message>
    <message>
        <source>Stop / Run</source>
        <translation>중지 / 실행</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>편집</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>덮어쓰기</translation>
    </message>
    <message>
        <source>RUN</source>
        <translation>실행</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>중지</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>상태</translation>
    </message>
    <message>
        <source>Cannot connect since %1</source>
        <translation>%1부터 연결할 수 없음</translation>
    </message>
    <message>
        <source>Login refused since %1</source>
        <translation>%1부터 로그인 거부됨</translation>
    </message>
    <message>
        <source>Connection lost since %1</source>
        <translation>%1부터 연결 끊김</translation>
    </message>
    <message>
        <source>Copy refused since %1</source>
        <translation>%1부터 복사 거부됨</translation>
    </message>
    <message>
        <source>Copy stalled since %1</source>
        <translation>%1부터 복사 멈춤</translation>
    </message>
    <message>
        <source>Folder not writable since %1</source>
        <translation>%1부터 백업 폴더에 쓸 수 없음</translation>
    </message>
    <message>
        <source>File too large for the disk since %1</source>
        <translation>%1부터 디스크에 들어가지 않는 파일 있음</translation>
    </message>
</context>
<context>
    <name>ucmsgbox</name>
    <message>
        <source>Message</source>
        <translation>메시지</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
</TS>
