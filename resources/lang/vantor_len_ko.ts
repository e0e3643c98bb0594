<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="en">
<context>
    <name>BackupFileStatus_Keswin</name>
    <message>
        <source>indexed</source>
        <translation>색인 생성됨</translation>
    </message>
    <message>
        <source>indexed in the cache</source>
        <translation>캐시에 색인 생성됨</translation>
    </message>
    <message>
        <source>no key frame</source>
        <translation>키 프레임 없음</translation>
    </message>
    <message>
        <source>invalid start date</source>
        <translation>잘못된 시작 날짜</translation>
    </message>
    <message>
        <source>file too short</source>
        <translation>파일이 너무 짧음</translation>
    </message>
    <message>
        <source>invalid file header</source>
        <translation>잘못된 파일 헤더</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>읽을 수 없음</translation>
    </message>
    <message>
        <source>index cannot be written</source>
        <translation>색인을 쓸 수 없음</translation>
    </message>
</context>
<context>
    <name>CAVI_Core</name>
    <message>
        <source>No free name for the export file.</source>
        <translation>내보내기 파일에 쓸 수 있는 이름이 없습니다.</translation>
    </message>
    <message>
        <source>The export file could not be written.</source>
        <translation>내보내기 파일을 쓸 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>CAviFile</name>
    <message>
        <source>The export picture size is not valid.</source>
        <translation>내보내기 영상 크기가 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>No container is known for the export file name.</source>
        <translation>내보내기 파일 이름에 맞는 파일 형식이 없습니다.</translation>
    </message>
    <message>
        <source>The export video encoder is not available.</source>
        <translation>내보내기 영상 인코더를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>The export video encoder cannot be opened.</source>
        <translation>내보내기 영상 인코더를 열 수 없습니다.</translation>
    </message>
    <message>
        <source>The export picture cannot be converted.</source>
        <translation>내보내기 영상을 변환할 수 없습니다.</translation>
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
    <name>CExportFileIO</name>
    <message>
        <source>The export file was removed while it was written.</source>
        <translation>내보내기 파일이 쓰는 도중에 삭제되었습니다.</translation>
    </message>
    <message>
        <source>Cannot create the export file: %1</source>
        <translation>내보내기 파일을 만들 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Cannot write the export file: %1</source>
        <translation>내보내기 파일을 쓸 수 없습니다: %1</translation>
    </message>
</context>
<context>
    <name>CMP4_Core</name>
    <message>
        <source>MP4 export takes H.264 video only; export this channel as AVI.</source>
        <translation>MP4 내보내기는 H.264 영상만 지원합니다. 이 채널은 AVI로 내보내십시오.</translation>
    </message>
    <message>
        <source>No free name for the export file.</source>
        <translation>내보내기 파일에 쓸 수 있는 이름이 없습니다.</translation>
    </message>
    <message>
        <source>The video stream cannot be stored in MP4.</source>
        <translation>이 영상 스트림은 MP4로 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>The export file could not be written.</source>
        <translation>내보내기 파일을 쓸 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>CMp4File</name>
    <message>
        <source>The MP4 muxer is not available.</source>
        <translation>MP4 파일 작성기를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>The video has no parameter sets.</source>
        <translation>영상에 매개변수 세트가 없습니다.</translation>
    </message>
</context>
<context>
    <name>CVideoDecodeItem</name>
    <message>
        <source>The export file could not be opened</source>
        <translation>내보내기 파일을 열 수 없습니다</translation>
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
    <name>LoginDialog</name>
    <message>
        <source>slpash</source>
        <translation>시작 화면</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>사용자 이름</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>자동 로그인</translation>
    </message>
    <message>
        <source>Save User Name</source>
        <translation>사용자 이름 저장</translation>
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
    <name>SplashDialog</name>
    <message>
        <source>Dialog</source>
        <translation>시작 화면</translation>
    </message>
</context>
<context>
    <name>TimeoutMsg</name>
    <message>
        <source>Message</source>
        <translation>메시지</translation>
    </message>
</context>
<context>
    <name>UCDisplayFrame</name>
    <message>
        <source>Close Channel(s)</source>
        <translation>채널 닫기</translation>
    </message>
    <message>
        <source>Do you want to close the selected channel(s)?</source>
        <translation>선택한 채널을 닫으시겠습니까?</translation>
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
        <translation>모션</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>센서</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>영상 입력</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>영상 손실</translation>
    </message>
    <message>
        <source>Panic!</source>
        <translation>비상!</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>데이터 없음</translation>
    </message>
    <message>
        <source>(2nd Stream)</source>
        <translation>(보조 스트림)</translation>
    </message>
    <message>
        <source>No Channel</source>
        <translation>채널 없음</translation>
    </message>
    <message>
        <source>Protected Mode</source>
        <translation>보호 모드</translation>
    </message>
    <message>
        <source>Maximum Channel</source>
        <translation>최대 채널</translation>
    </message>
    <message>
        <source>Supports up to %1 channels only.</source>
        <translation>최대 %1개 채널까지만 지원합니다.</translation>
    </message>
    <message>
        <source>Panorama Channel</source>
        <translation>파노라마 채널</translation>
    </message>
    <message>
        <source>Four channels can not exceed.</source>
        <translation>4개 채널을 넘을 수 없습니다.</translation>
    </message>
    <message>
        <source>Only four channels.</source>
        <translation>4개 채널까지만 됩니다.</translation>
    </message>
    <message>
        <source>Existing panoramas can not be combined.</source>
        <translation>기존 파노라마는 합칠 수 없습니다.</translation>
    </message>
    <message>
        <source>Try reconnecting</source>
        <translation>다시 연결하는 중</translation>
    </message>
    <message>
        <source>Try reconnecting P2P</source>
        <translation>P2P로 다시 연결하는 중</translation>
    </message>
    <message>
        <source>Password incorrect</source>
        <translation>비밀번호가 틀립니다</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>권한이 없습니다</translation>
    </message>
    <message>
        <source>User count exceeded</source>
        <translation>사용자 수 초과</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Capture image failed</source>
        <translation>이미지 캡처 실패</translation>
    </message>
    <message>
        <source>Capture image failed.<byte value="xd"/>
%1</source>
        <translation>이미지를 캡처하지 못했습니다.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>이미지를 캡처했습니다</translation>
    </message>
    <message>
        <source>Image Masking</source>
        <translation>이미지 마스킹</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>잘못된 파일</translation>
    </message>
    <message>
        <source>Invalid file.<byte value="xd"/>
%1</source>
        <translation>잘못된 파일입니다.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>File password</source>
        <translation>파일 비밀번호</translation>
    </message>
    <message>
        <source>File password not matched.<byte value="xd"/>
%1</source>
        <translation>파일 비밀번호가 일치하지 않습니다.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Site Connection</source>
        <translation>사이트 연결</translation>
    </message>
    <message>
        <source>The site could not be opened.<byte value="xd"/>
%1</source>
        <translation>사이트를 열 수 없습니다.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Site %1</source>
        <translation>사이트 %1</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>즐겨찾기</translation>
    </message>
    <message>
        <source>Maximum first stream</source>
        <translation>최대 기본 스트림</translation>
    </message>
    <message>
        <source>Supports up to %1 first stream.</source>
        <translation>기본 스트림은 최대 %1개까지 지원합니다.</translation>
    </message>
    <message>
        <source>No Record</source>
        <translation>녹화 없음</translation>
    </message>
    <message>
        <source>Maximum channel exceeded</source>
        <translation>최대 채널 초과</translation>
    </message>
    <message>
        <source>Bad File</source>
        <translation>손상된 파일</translation>
    </message>
    <message>
        <source>No Directory</source>
        <translation>폴더 없음</translation>
    </message>
    <message>
        <source>Channel control error(%1)</source>
        <translation>채널 제어 오류(%1)</translation>
    </message>
    <message>
        <source>Unknown error(%1)</source>
        <translation>알 수 없는 오류(%1)</translation>
    </message>
    <message>
        <source>Access is denied. You do not have permission.</source>
        <translation>접근이 거부되었습니다. 권한이 없습니다.</translation>
    </message>
    <message>
        <source>There is no &apos;*.ttx&apos; file. Please create timetable.</source>
        <translation>&apos;*.ttx&apos; 파일이 없습니다. 타임테이블을 생성하십시오.</translation>
    </message>
</context>
<context>
    <name>UCDlgAbout</name>
    <message>
        <source>Dialog</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Player Update</source>
        <translation>플레이어 업데이트</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>버전 </translation>
    </message>
    <message>
        <source>New Version </source>
        <translation>새 버전 </translation>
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
        <translation>캡처 마스킹</translation>
    </message>
    <message>
        <source>Capture Masking</source>
        <translation>캡처 마스킹</translation>
    </message>
    <message>
        <source>Image Setting</source>
        <translation>이미지 설정</translation>
    </message>
    <message>
        <source>blur : </source>
        <translation>흐림 : </translation>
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
        <translation>지우기</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>되돌리기</translation>
    </message>
    <message>
        <source>Import Image</source>
        <translation>이미지 가져오기</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>모든 파일 (*.*)</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>이미지 저장</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>이미지 파일(*.png)</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>플레이어 캡처 마스킹</translation>
    </message>
    <message>
        <source>The image could not be saved to %1.
%2</source>
        <translation>이미지를 %1에 저장할 수 없습니다.
%2</translation>
    </message>
</context>
<context>
    <name>UCDlgClose</name>
    <message>
        <source>Dialog</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>Are you sure you want to close?</source>
        <translation>종료하시겠습니까?</translation>
    </message>
    <message>
        <source>Don&apos;t ask me again</source>
        <translation>다시 묻지 않기</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>UCDlgConfig</name>
    <message>
        <source>Configuration</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>프로그램</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>스킨</translation>
    </message>
    <message>
        <source>Default Skin</source>
        <translation>기본 스킨</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>어두운 색</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>밝은 색</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>회색</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>Default Language</source>
        <translation>기본 언어</translation>
    </message>
    <message>
        <source>English</source>
        <translation>영어</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>한국어</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>디스플레이</translation>
    </message>
    <message>
        <source>Basic Display</source>
        <translation>기본 디스플레이</translation>
    </message>
    <message>
        <source>Display recommended by the operating system.</source>
        <translation>운영 체제에서 권장하는 디스플레이입니다.</translation>
    </message>
    <message>
        <source>High Quality Display (Using OpenGL &amp;&amp; GPU)</source>
        <translation>고화질 디스플레이 (OpenGL &amp;&amp; GPU 사용)</translation>
    </message>
    <message>
        <source>Recommended if you have an external graphics card.</source>
        <translation>외장 그래픽 카드가 있으면 권장합니다.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>자동</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>자동 로그인</translation>
    </message>
    <message>
        <source>Auto Close</source>
        <translation>자동 종료</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>도구</translation>
    </message>
    <message>
        <source>Masking Tool</source>
        <translation>마스킹 도구</translation>
    </message>
    <message>
        <source>General</source>
        <translation>일반</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>내보내기</translation>
    </message>
    <message>
        <source>Change all to default path</source>
        <translation>모두 기본 경로로 변경</translation>
    </message>
    <message>
        <source>Default Path (capture, mp4)</source>
        <translation>기본 경로 (캡처, MP4)</translation>
    </message>
    <message>
        <source>Streaming Backup Path</source>
        <translation>스트리밍 백업 경로</translation>
    </message>
    <message>
        <source>Schedule Backup Path</source>
        <translation>예약 백업 경로</translation>
    </message>
    <message>
        <source>File Backup Path</source>
        <translation>파일 백업 경로</translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation>표시 텍스트</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>사이트 이름</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>채널 제목</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>모드 (실시간 또는 재생)</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>날짜 / 시간</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>해상도</translation>
    </message>
    <message>
        <source>FPS (Date / Time must be checked)</source>
        <translation>FPS (날짜 / 시간 선택 필요)</translation>
    </message>
    <message>
        <source>D-Zoom Status</source>
        <translation>디지털 줌 상태</translation>
    </message>
    <message>
        <source>PTZ Status</source>
        <translation>PTZ 상태</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>영상</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>비율</translation>
    </message>
    <message>
        <source>Default Screen Ratio</source>
        <translation>기본 화면 비율</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>원본</translation>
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
        <translation>화면 채우기</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>여백</translation>
    </message>
    <message>
        <source>Top Space :</source>
        <translation>위쪽 여백 :</translation>
    </message>
    <message>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Bottom Space :</source>
        <translation>아래쪽 여백 :</translation>
    </message>
    <message>
        <source>Left Space :</source>
        <translation>왼쪽 여백 :</translation>
    </message>
    <message>
        <source>Right Space :</source>
        <translation>오른쪽 여백 :</translation>
    </message>
    <message>
        <source>Cell Space :</source>
        <translation>셀 간격 :</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>제목</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>글꼴 크기</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>작게</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>보통</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>크게</translation>
    </message>
    <message>
        <source>Bigger1</source>
        <translation>더 크게 1</translation>
    </message>
    <message>
        <source>Bigger2</source>
        <translation>더 크게 2</translation>
    </message>
    <message>
        <source>Bigger3</source>
        <translation>더 크게 3</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>시퀀스</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>간격</translation>
    </message>
    <message>
        <source>Sec (5~3600)</source>
        <translation>초 (5~3600)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>경로</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>Please enter a value greater than to 5.</source>
        <translation>5 이상의 값을 입력하십시오.</translation>
    </message>
    <message>
        <source>Please enter an interval number of 3600 or less.</source>
        <translation>간격은 3600 이하로 입력하십시오.</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>플레이어 캡처 마스킹</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>마스킹 이미지를 저장했습니다</translation>
    </message>
</context>
<context>
    <name>UCDlgLogin</name>
    <message>
        <source>Warning</source>
        <translation>경고</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>사용자 이름 또는 비밀번호가 올바르지 않습니다.</translation>
    </message>
</context>
<context>
    <name>UCInfoPanel</name>
    <message>
        <source>Form</source>
        <translation>정보 패널</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Play Event</source>
        <translation>이벤트 재생</translation>
    </message>
    <message>
        <source>End Event</source>
        <translation>이벤트 종료</translation>
    </message>
    <message>
        <source>Expand Information</source>
        <translation>정보 펼치기</translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation>채널 정보</translation>
    </message>
    <message>
        <source>Site Name :</source>
        <translation>사이트 이름 :</translation>
    </message>
    <message>
        <source>Site IP :</source>
        <translation>사이트 IP :</translation>
    </message>
    <message>
        <source>Channel Number :</source>
        <translation>채널 번호 :</translation>
    </message>
    <message>
        <source>Channel Name :</source>
        <translation>채널 이름 :</translation>
    </message>
    <message>
        <source>First Event Information</source>
        <translation>첫 이벤트 정보</translation>
    </message>
    <message>
        <source>Event Type :</source>
        <translation>이벤트 종류 :</translation>
    </message>
    <message>
        <source>Event Time :</source>
        <translation>이벤트 시간 :</translation>
    </message>
    <message>
        <source>Live Stream Information</source>
        <translation>실시간 스트림 정보</translation>
    </message>
    <message>
        <source>Plate : </source>
        <translation>번호판 : </translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>종류 :</translation>
    </message>
    <message>
        <source>Thermal AVG : </source>
        <translation>열화상 평균 : </translation>
    </message>
    <message>
        <source>Thermal MIN : </source>
        <translation>열화상 최저 : </translation>
    </message>
    <message>
        <source>Thermal MAX : </source>
        <translation>열화상 최고 : </translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>온도</translation>
    </message>
    <message>
        <source>Humidity :</source>
        <translation>습도 :</translation>
    </message>
    <message>
        <source>Tvoc</source>
        <translation>TVOC</translation>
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
        <translation>위도 : </translation>
    </message>
    <message>
        <source>Longitude :</source>
        <translation>경도 :</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>장치 상태</translation>
    </message>
    <message>
        <source>IP Address :</source>
        <translation>IP 주소 :</translation>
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
        <translation>메모리 :</translation>
    </message>
    <message>
        <source>0MB/0MB</source>
        <translation>0MB/0MB</translation>
    </message>
    <message>
        <source>Disk :</source>
        <translation>디스크 :</translation>
    </message>
    <message>
        <source>Network Status</source>
        <translation>네트워크 상태</translation>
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
        <translation>연결 : </translation>
    </message>
    <message>
        <source>View Device Details</source>
        <translation>장치 상세 보기</translation>
    </message>
    <message>
        <source>Smart Event Popup</source>
        <translation>스마트 이벤트 팝업</translation>
    </message>
</context>
<context>
    <name>UCPTZPanel</name>
    <message>
        <source>Form</source>
        <translation>PTZ 패널</translation>
    </message>
</context>
<context>
    <name>UCScreenControlMenu</name>
    <message>
        <source>UCScreenControlMenu</source>
        <translation>릴레이 및 센서</translation>
    </message>
    <message>
        <source>Relay 1</source>
        <translation>릴레이 1</translation>
    </message>
    <message>
        <source>Relay 2</source>
        <translation>릴레이 2</translation>
    </message>
    <message>
        <source>Relay 3</source>
        <translation>릴레이 3</translation>
    </message>
    <message>
        <source>Relay 4</source>
        <translation>릴레이 4</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>센서 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>센서 2</translation>
    </message>
    <message>
        <source>Sensor 3</source>
        <translation>센서 3</translation>
    </message>
    <message>
        <source>Sensor 4</source>
        <translation>센서 4</translation>
    </message>
</context>
<context>
    <name>UCScreenMenu</name>
    <message>
        <source>Analysis</source>
        <translation>분석</translation>
    </message>
    <message>
        <source>Area Selection</source>
        <translation>영역 선택</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>모션</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>센서</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>UCScreenMenuSub</name>
    <message>
        <source>UCScreenMenuSub</source>
        <translation>재생 막대</translation>
    </message>
    <message>
        <source>10sec Ago</source>
        <translation>10초 전</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>되감기 속도</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>이전 프레임</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>Forward Frame</source>
        <translation>다음 프레임</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>빨리 감기 속도</translation>
    </message>
    <message>
        <source>10sec Later</source>
        <translation>10초 후</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>녹화</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>일시정지</translation>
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
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>모션</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>센서</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>데이터 없음</translation>
    </message>
    <message>
        <source>Waiting for frames..</source>
        <translation>영상을 기다리는 중..</translation>
    </message>
</context>
<context>
    <name>Vantor</name>
    <message>
        <source>Player</source>
        <translation>플레이어</translation>
    </message>
    <message>
        <source>Backup Player</source>
        <translation>백업 플레이어</translation>
    </message>
    <message>
        <source>Add Tab</source>
        <translation>탭 추가</translation>
    </message>
    <message>
        <source>Layout Sequence</source>
        <translation>레이아웃 시퀀스</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>오디오</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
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
        <source>File Drive List</source>
        <translation>파일 드라이브 목록</translation>
    </message>
    <message>
        <source>SSF</source>
        <translation>SSF</translation>
    </message>
    <message>
        <source>Create Timetable</source>
        <translation>타임테이블 생성</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>파일 비밀번호</translation>
    </message>
    <message>
        <source>TTX File List</source>
        <translation>TTX 파일 목록</translation>
    </message>
    <message>
        <source>One</source>
        <translation>단일</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>다중</translation>
    </message>
    <message>
        <source>1 Screen</source>
        <translation>1화면</translation>
    </message>
    <message>
        <source>4 Screen</source>
        <translation>4화면</translation>
    </message>
    <message>
        <source>9 Screen</source>
        <translation>9화면</translation>
    </message>
    <message>
        <source>16 Screen</source>
        <translation>16화면</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>전체 보기</translation>
    </message>
    <message>
        <source>Previous Screen</source>
        <translation>이전 화면</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Next Screen</source>
        <translation>다음 화면</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>전체 화면</translation>
    </message>
    <message>
        <source>Channel Sequence</source>
        <translation>채널 시퀀스</translation>
    </message>
    <message>
        <source>Revert Mode</source>
        <translation>되돌리기</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>이동</translation>
    </message>
    <message>
        <source>x0</source>
        <translation>x0</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>잠시만 기다려 주십시오...</translation>
    </message>
    <message>
        <source>Close all Channels</source>
        <translation>모든 채널 닫기</translation>
    </message>
    <message>
        <source>Close the selected channels</source>
        <translation>선택한 채널 닫기</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>Original image recording (MP4)</source>
        <translation>원본 영상 녹화 (MP4)</translation>
    </message>
    <message>
        <source>Image recording (AVI)</source>
        <translation>영상 녹화 (AVI)</translation>
    </message>
    <message>
        <source>File Convert</source>
        <translation>파일 변환</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>모드 (실시간 또는 재생)</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>날짜/시간</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>해상도</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>채널 제목</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>사이트 이름</translation>
    </message>
    <message>
        <source>Site Refresh</source>
        <translation>사이트 새로 고침</translation>
    </message>
    <message>
        <source>Backup Start Set</source>
        <translation>백업 시작 지점 설정</translation>
    </message>
    <message>
        <source>Backup End Set</source>
        <translation>백업 끝 지점 설정</translation>
    </message>
    <message>
        <source>Backup Clear</source>
        <translation>백업 구간 해제</translation>
    </message>
    <message>
        <source>Backup Open</source>
        <translation>백업 열기</translation>
    </message>
    <message>
        <source>View One Day</source>
        <translation>하루 보기</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>View all</source>
        <translation>전체 보기</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>레이아웃 %1</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>이전 크기로 복원</translation>
    </message>
    <message>
        <source>Channel Function</source>
        <translation>채널 기능</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>화면 모드</translation>
    </message>
    <message>
        <source>Video Recording On/Off</source>
        <translation>영상 녹화 켜기/끄기</translation>
    </message>
    <message>
        <source>Show Text</source>
        <translation>텍스트 표시</translation>
    </message>
    <message>
        <source>Player Capture</source>
        <translation>플레이어 캡처</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>이미지를 캡처했습니다</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>이미지 캡처 오류</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>녹화</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>내보내기</translation>
    </message>
    <message>
        <source>%1 export success</source>
        <translation>%1 내보내기 완료</translation>
    </message>
    <message>
        <source>%1 export: no picture was played while recording, so no file was written.</source>
        <translation>%1 내보내기: 녹화하는 동안 재생된 영상이 없어 파일을 만들지 않았습니다.</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>플레이어 캡처 마스킹</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>마스킹 이미지를 저장했습니다</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created.</source>
        <translation>%1 폴더를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>Channel %1 is not playing.</source>
        <translation>채널 %1이(가) 재생 중이 아닙니다.</translation>
    </message>
    <message>
        <source>%1 export failed.<byte value="xd"/>
%2</source>
        <translation>%1 내보내기에 실패했습니다.<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>It is an encrypted file. Please type its password in the &quot;File Password&quot; field.</source>
        <translation>암호화된 파일입니다. &quot;파일 비밀번호&quot; 칸에 비밀번호를 입력하세요.</translation>
    </message>
    <message>
        <source>First Play</source>
        <translation>처음부터 재생</translation>
    </message>
    <message>
        <source>Last Play</source>
        <translation>마지막부터 재생</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>되감기 속도</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>이전 프레임</translation>
    </message>
    <message>
        <source>Forword Frame</source>
        <translation>다음 프레임</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>빨리 감기 속도</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>날짜 없음</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>일시정지</translation>
    </message>
    <message>
        <source>Skin changed.</source>
        <translation>스킨이 변경되었습니다.</translation>
    </message>
    <message>
        <source>The new skin is used when the player is started again.</source>
        <translation>새 스킨은 플레이어를 다시 시작하면 적용됩니다.</translation>
    </message>
    <message>
        <source>These recordings could not be read:</source>
        <translation>다음 녹화 파일을 읽을 수 없습니다:</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>외 %1개</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>잘못된 파일</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>권한이 없습니다</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1을(를) 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>no such folder</source>
        <translation>폴더가 없습니다</translation>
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
