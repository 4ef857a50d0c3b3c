# The include circles of the tree that remain, each "<folder>:<units>" as CheckIncludeCircles
# names it. They stand here because breaking them is work of its own, each in its own folder's
# owner's hands; a circle that is broken must leave this list (the check then says so), and no
# new circle may be added to it.
set(KNOWN
    # Pairs and groups of files in other folders whose headers and sources lean on one another
    # (an interface whose source makes its implementation, a class spread over files of other
    # names, two headers that need each other's types).
    "client/app:DesktopKeyring,PasswordKeyring"
    "client/app:LoginDlg,LoginRun,StartupEnvironment"
    "client/contacts:ContactTableSteps,ContactTableWrite"
    "client/database:CipherKeys,ColumnTable,ConversationCounts,DatabaseBackup,DatabaseWriter,HistorySearchIndex,SearchIndexDeferral,SqlTransaction,Sqlite,StatementSupport"
    "client/events:VisitorHandOvers,VisitorSessions"
    "client/events/boxwindow:MsgBoxListDelegate,MsgBoxListEx"
    "client/events/tray:MsgBoxList,MsgBoxTipDelegate"
    "client/history:MsgDB,MsgDBLists,MsgDBNames"
    "client/messageview:EditImageDlg,ImageDlg,ImageListDlg,ImageManageDlg,ImagePicker"
    "client/messageview:GraffitiEdit,GraffitiEditPicture"
    "client/messageview:RichEditClipItems,RichEditClipboard,RichEditCtrlEx,RichEditFileItems,RichEditPictureCommands,RichEditPointer,RichViewWindow"
    "client/protocol/codec:MessagePacket,PacketCommands"
    "client/protocol/handlers:KeptMessageHandlers,StoredMessages"
    "client/protocol/transport:Communicate,SignInPackets,SignInValues"
    "client/protocol/transport:ConnectionValues,SendQueue"
    "client/skin:ComboxDlg,ComboxList"
    "client/skin:ListCtrlDx,ReportListDelegate"
    "client/skin:RoundPicture,RoundPictureCache"
    "client/voice:SipVoiceEngine,SipWorker"
)
